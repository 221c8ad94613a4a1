#pragma once

#include "command_line.h"
#include "disk_backend.h"

#include <QTextStream>

// Carries out one request on a backend, printing as the macOS disk utility
// does. Returns the exit status: 0 on success, 1 on any failure.
int runRequest(const Request &request, DiskBackend &backend, QTextStream &out, QTextStream &err);
