// File kinds of the project model and the family's rule that derives one
// from a file name.
#pragma once
#include <string>
#include <string_view>

namespace kzprj {

enum FileKind : int {
  kKindNone = 0, kKindC = 1, kKindAsm = 2, kKindObj = 3, kKindRel = 4, kKindLib = 5, kKindOther = 6,
  kKindKernelSource = 8, kKindDependency = 9, kKindProjectFile = 10, kKindKernelConfig = 11,
  kKindCompiled = 12, kKindListed = 13, kKindCpp = 14, kKindSetupFile = 15, kKindHeader = 16,
  kKindFolder = 17, kKindLinked = 18, kKindWorkspaceFile = 19,
};

// ".cpp", ".cxx", ".cc", ".ii" 14; ".c", ".i" 1; ".asm" 2; ".obj" 3; ".rel"
// 4; ".lib" 5; ".h" 16; else 6 (ignoring case).
int GetFileKindFromExtension(std::string_view extension);
// The kind of a path's extension.
int GetFileKindByPath(std::string_view path);
inline bool IsCKind(int k) { return k == kKindC || k == kKindCpp; }
inline bool IsMemberKind(int k) {
  return (k >= kKindC && k <= kKindLib) || k == kKindKernelSource || k == kKindKernelConfig || k == kKindCpp;
}

}  // namespace kzprj
