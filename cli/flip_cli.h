// quorrin-flip's logic, apart from the process entry, kept in a library so the unit tests can drive
// it without a process: its arguments (cli/arguments.h), the lines it leaves for the host
// (flip/host_lines.h) and the read-flip-write run with its one-line reports (cli/run.h).
#pragma once

#include "cli/arguments.h"
#include "flip/host_lines.h"
#include "cli/run.h"
