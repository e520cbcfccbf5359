// benchshell: the IDE's program. Everything lives in kz_shell.
#include "kzshell/shell.h"
#include "kzsys/version.h"

KZ_VERSION_INFO(60, 07, 00, 1, "60, 07, 00, 1", "VELTRIX", "benchshell", "Korvane", "Copyright (C) Korvane");

int main(int argc, char** argv) { return kzshell::run_benchshell(argc, argv); }
