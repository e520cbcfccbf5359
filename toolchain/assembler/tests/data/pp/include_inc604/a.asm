#include <envinc.asm>
