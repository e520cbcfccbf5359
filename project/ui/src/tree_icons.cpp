// The project tree's icon table: what each of the 39 icons says of its
// item (kind bit, file kind, state, the mark of the listing, container).
#include "prjtree.h"

namespace kzprjmod {
namespace {

// Icon: kind bit, file kind, state, mark, container.
const IconInfo kIcons[kIconCount] = {
    {2, 10, 0, nullptr, true},           // 0 project
    {8, 17, 0, nullptr, true},           // 1 folder, closed
    {8, 17, 0, nullptr, true},           // 2 folder, open
    {32, 1, 0, "( C )", false},          // 3
    {128, 2, 0, "( A )", false},         // 4
    {2048, 16, 0, "(H  )", false},       // 5
    {16384, 8, 0, "(Kc )", false},       // 6
    {512, 5, 0, "( L )", false},         // 7
    {256, 3, 0, "( O )", false},         // 8
    {1024, 4, 0, "( R )", false},        // 9
    {8192, 6, 0, "(  )", false},         // 10
    {32, 1, 1, "( C#)", false},          // 11
    {128, 2, 1, "( A#)", false},         // 12
    {0, 0, 0, nullptr, false},           // 13
    {64, 14, 0, "( C+ )", false},        // 14
    {64, 14, 1, "( C+#)", false},        // 15
    {32768, 15, 0, "(SI )", false},      // 16
    {65536, 15, 1, "(SI#)", false},      // 17
    {32768, 15, 0, "(EM )", false},      // 18
    {65536, 15, 1, "(EM#)", false},      // 19
    {32768, 15, 0, "(MO )", false},      // 20
    {65536, 15, 1, "(MO#)", false},      // 21
    {32768, 15, 0, "(NO )", false},      // 22
    {65536, 15, 1, "(NO#)", false},      // 23
    {1, 19, 0, nullptr, true},           // 24 workspace
    {4, 0, 0, "(SP )", true},            // 25 sub-project reference
    {16, 17, 0, nullptr, true},          // 26 special folder, closed
    {16, 17, 0, nullptr, true},          // 27 special folder, open
    {32, 1, 2, "(~C )", false},          // 28
    {32, 1, 3, "(~C#)", false},          // 29
    {64, 14, 2, "(~C+ )", false},        // 30
    {64, 14, 3, "(~C+#)", false},        // 31
    {128, 2, 2, "(~A )", false},         // 32
    {128, 2, 3, "(~A#)", false},         // 33
    {512, 5, 2, "(~L )", false},         // 34
    {256, 3, 2, "(~O )", false},         // 35
    {1024, 4, 2, "(~R )", false},        // 36
    {2048, 16, 1, "(H| )", false},       // 37
    {4096, 9, 0, "(I )", false},         // 38
};
const IconInfo kNoIcon = {0, 0, 0, nullptr, false};

}  // namespace

const IconInfo& IconAt(int icon) { return icon >= 0 && icon < kIconCount ? kIcons[icon] : kNoIcon; }

}  // namespace kzprjmod
