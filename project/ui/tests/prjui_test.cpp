// The module core from outside: prjmodprobe scripts (NAME.script, compared
// with NAME.expected) and the numeric syntax and chip-list readers as a
// table.
#include <gtest/gtest.h>
