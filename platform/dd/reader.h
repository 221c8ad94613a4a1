#pragma once

#include "endpoints.h"

#include <cstddef>

// Fills one block from the input, reading as often as needed: a pipe hands
// over its data in small pieces, and padding each piece (conv=sync) would
// scatter zeros through the image. Returns the bytes read, fewer than
// length only at the end of the input.
std::size_t readFullBlock(const Endpoint& in, char* block, std::size_t length);
