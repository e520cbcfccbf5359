// The KZ family adapter and the family information kinds.
#include "kzprjmod/adapter.h"

#include <new>

#include "kzbld/settings.h"
#include "kzprj/kinds.h"
#include "kzsettings/profile.h"

namespace kzprjmod {

CFamilyAdapter::~CFamilyAdapter() = default;

// The base answers no conversion; the caller then gives the defaults.
bool CFamilyAdapter::ConvertOldOptions(const std::string&, std::vector<std::string>&) { return false; }

int CFamilyAdapter::GetFileKindByExt(const std::string& ext) const { return kzprj::GetFileKindFromExtension(ext); }

namespace {
constexpr int32_t kDsuTypes[] = {4, 1, 2, 3, 4};
constexpr int32_t kDsuNameIds[] = {8379, 8380, 8381, 8382, 8611};
constexpr const char* kFamilyNames[] = {"KZ", "KZ80", nullptr};
constexpr const char* kToolPrograms[] = {"ccdrive.exe", "objasm.exe", "objlink.exe", "objlib.exe"};
const char* const kDefaultOptions[6] = {
    "-O 0 -K LONGADDRESS -w 1 -g -Xdof -K NOUNROLL -K NOSCHEDULE -K A1 -K SARG",
    "-O 0 -linf ON -lsrc ON -lsec ON -lcros OFF -linc ON -lexp OBJ -pl 0 -pw 100 -tab 8 -w 2 -g -Xdof",
    "-AL 0 -m -pl 0 -pw 132 -na -Xals -w 1 -g -Xdof",
    "-dt s,d,r,a -pl 0 -pw 132 -g -Xdof",
    "-Xdof",
    "",
};
}  // namespace

CKzFamilyAdapter::CKzFamilyAdapter() : defaults_(kDefaultOptions, kDefaultOptions + 6), seconds_(6) {}

const int32_t* CKzFamilyAdapter::GetDsuTypeList() const { return kDsuTypes; }

const int32_t* CKzFamilyAdapter::GetDsuTypeNameId(int type) const {
  return type >= 0 && type < 5 ? &kDsuNameIds[type] : nullptr;
}

const char* CKzFamilyAdapter::GetFamilyName(int index) const {
  return index >= 0 && index < 3 ? kFamilyNames[index] : nullptr;
}

std::string CKzFamilyAdapter::GetDefaultOption(int tool) const {
  return tool >= 0 && tool < static_cast<int>(defaults_.size()) ? defaults_[tool] : "";
}

int CKzFamilyAdapter::SetDefaultOption(int tool, const std::string& text) {
  if (tool < 0 || tool >= static_cast<int>(defaults_.size())) return static_cast<int>(defaults_.size());
  defaults_[tool] = text;
  return 0;
}

std::string CKzFamilyAdapter::GetSecondDefault(int tool) const {
  return tool >= 0 && tool < static_cast<int>(seconds_.size()) ? seconds_[tool] : "";
}

int CKzFamilyAdapter::SetSecondDefault(int tool, const std::string& text) {
  if (tool < 0 || tool >= static_cast<int>(seconds_.size())) return static_cast<int>(seconds_.size());
  seconds_[tool] = text;
  return 0;
}

std::string CKzFamilyAdapter::GetToolProgramName(int tool) const {
  return tool >= 0 && tool < 4 ? kToolPrograms[tool] : "";
}

bool CKzFamilyAdapter::ConvertOldOptions(const std::string& old_file, std::vector<std::string>& texts) {
  return CFamilyAdapter::ConvertOldOptions(old_file, texts);
}

void CKzFamilyAdapter::InitFamilyFlags(kzsettings::Profile& p) {
  if (kzbld::GetManagerMode(p, 16) != 0) {
    extended_rora_ = 1;
    return;
  }
  // The assembler from V3.05 on knows the extended ROM/RAM switch.
  extended_rora_ = kzbld::GetAssemblerVersion(p.registry()) >= 0x030500u ? 1 : 0;
}

CFamilyAdapter* CreateFamilyAdapter() { return new (std::nothrow) CKzFamilyAdapter(); }

void FillFamilyInfo(const CFamilyAdapter& a, int kind, intptr_t* value) {
  if (!value) return;
  switch (kind) {
    case 1: *value = a.GetVectorCount(); break;
    case 2: *value = a.GetFirstVector(); break;
    case 3: *value = a.GetAddressBits(); break;
    case 4: *value = a.GetIoAreaLimit(); break;
    case 5: *value = reinterpret_cast<intptr_t>(a.GetDsuTypeList()); break;
    case 6: {
      const int32_t* id = a.GetDsuTypeNameId(static_cast<int>(*value));
      *value = id ? *id : 0;
      break;
    }
    case 7: {
      const int bits = a.GetAddressBits();
      *value = bits >= 32 ? -1 : static_cast<intptr_t>((1u << bits) - 1u);
      break;
    }
    case 8: *value = a.GetInfo8Value(); break;
    default: break;
  }
}

}  // namespace kzprjmod
