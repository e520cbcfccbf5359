// includes, found in the order of the search
#include "local.asm"
#include <local.asm>
#include both.asm
#include <both.asm>
#include "nothere.asm"
#include
#include "local.asm" extra
done
