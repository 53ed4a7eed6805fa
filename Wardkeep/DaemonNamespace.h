#pragma once
// The C library declares a function daemon() in <unistd.h>, which clashes with the
// namespace `daemon`. Every header of this folder includes this one first: it takes
// <unistd.h> in once with that function renamed, so later inclusions add nothing.
#define daemon unistd_daemon_function
#include <unistd.h>
#undef daemon
