#pragma once

#include "operands.h"

// Opens the input and the output, positions them, copies block by block and
// syncs the output. Any failure ends dd with its message and report.
void runCopy(const Operands& ops);
