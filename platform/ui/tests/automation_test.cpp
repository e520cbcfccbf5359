// Automation values, names to ids, invoke with coercion, connection points
// and creation through the registry stand-in.
#include <gtest/gtest.h>

#include "kzsettings/registry.h"
#include "kzui/automation.h"

using namespace kzui;

namespace {

class Adder : public Dispatch {
 public:
  const std::vector<MemberInfo>& members() const override {
    static const std::vector<MemberInfo> m = {
        {1, "Total", MemberKind::property, VarType::i4, {}},
        {2, "AddSmall", MemberKind::method, VarType::i4, {VarType::i2, VarType::boolean}},
        {-517, "Text", MemberKind::property, VarType::text, {}},
    };
    return m;
  }
  int32_t total = 0;
  std::string text;

 protected:
  int32_t invoke_typed(const MemberInfo& m, InvokeKind kind, const std::vector<Variant>& a, Variant* r) override {
    if (m.dispid == 1) {
      if (kind == InvokeKind::get) *r = Variant::I4(total);
      else total = a[0].number;
    } else if (m.dispid == 2) {
      total += a[0].number * (a[1].number ? 2 : 1);
      *r = Variant::I4(total);
    } else {
      if (kind == InvokeKind::get) *r = Variant::Text(text);
      else text = a[0].text;
    }
    return kSOk;
  }
};

struct Sink : EventSink {
  std::vector<std::string> seen;
  void on_event(int32_t id, const std::string& name, const std::vector<Variant>& args) override {
    seen.push_back(name + ":" + std::to_string(id) + ":" + std::to_string(args.size()));
  }
};

}  // namespace

TEST(Automation, GuidText) {
  Guid g;
  ASSERT_TRUE(Guid::parse("{f8c67f49-5a8a-11d1-8ed5-00000e49eaa0}", &g));
  EXPECT_EQ(g.text(), "{F8C67F49-5A8A-11D1-8ED5-00000E49EAA0}");
  for (const char* bad : {"", "F8C67F49-5A8A-11D1-8ED5-00000E49EAA0", "{F8C67F49-5A8A-11D1-8ED5-00000E49EAAZ}",
                          "{F8C67F495A8A-11D1-8ED5-00000E49EAA0-}"})
    EXPECT_FALSE(Guid::parse(bad, &g)) << bad;
}

TEST(Automation, NamesInvokeAndCoercion) {
  Adder a;
  int32_t id = 0;
  ASSERT_TRUE(a.id_of_name("addsmall", &id));
  EXPECT_EQ(id, 2);
  ASSERT_TRUE(a.id_of_name("TEXT", &id));
  EXPECT_EQ(id, -517);
  EXPECT_FALSE(a.id_of_name("Add", &id));
  Variant r;
  EXPECT_EQ(a.invoke(1, InvokeKind::put, {Variant::Text("40")}, nullptr), kSOk);
  EXPECT_EQ(a.invoke(2, InvokeKind::method, {Variant::I4(1), Variant::I4(5)}, &r), kSOk);
  EXPECT_EQ(r, Variant::I4(42));
  EXPECT_EQ(a.invoke(2, InvokeKind::method, {Variant::I4(70000), Variant::Bool(false)}, &r), kDispTypeMismatch);
  EXPECT_EQ(a.invoke(2, InvokeKind::method, {Variant::I4(1)}, &r), kDispBadParamCount);
  EXPECT_EQ(a.invoke(1, InvokeKind::method, {}, &r), kDispMemberNotFound);
  EXPECT_EQ(a.invoke(9, InvokeKind::get, {}, &r), kDispMemberNotFound);
  EXPECT_EQ(a.invoke(-517, InvokeKind::put, {Variant::I4(-3)}, nullptr), kSOk);
  EXPECT_EQ(a.text, "-3");
  Variant out;
  EXPECT_TRUE(coerce(Variant::I4(7), VarType::boolean, &out));
  EXPECT_EQ(out, Variant::Bool(true));
  EXPECT_FALSE(coerce(Variant::Text("1x"), VarType::i4, &out));
}

TEST(Automation, ConnectionPointOrderAndDisconnect) {
  ConnectionPoint cp;
  Sink a, b;
  const uint32_t ca = cp.connect(&a);
  cp.connect(&b);
  cp.fire(13, "HitText", {Variant::Text("f"), Variant::I4(1), Variant::Text("l")});
  cp.disconnect(ca);
  cp.fire(1, "Change", {});
  EXPECT_EQ(a.seen, std::vector<std::string>{"HitText:13:3"});
  EXPECT_EQ(b.seen, (std::vector<std::string>{"HitText:13:3", "Change:1:0"}));
}

TEST(Automation, CreationNeedsAnAbsoluteRegisteredServer) {
  auto& reg = kzsettings::Registry::user();
  const std::string clsid = "{11111111-2222-3333-4444-555555555555}";
  std::unique_ptr<ControlObject> obj;
  EXPECT_EQ(create_object("Test.Object.1", nullptr, nullptr, &obj), kRegDbClassNotReg);
  reg.set(kzsettings::Root::classes_root, "Test.Object.1\\CLSID", "", kzsettings::Value::sz(clsid));
  reg.set(kzsettings::Root::classes_root, "CLSID\\" + clsid + "\\InprocServer32", "",
          kzsettings::Value::sz("libc.so.6"));  // a bare name is never searched for
  Guid g;
  EXPECT_EQ(clsid_of("test.object.1", &g), kSOk);
  EXPECT_EQ(g.text(), clsid);
  std::string path;
  EXPECT_EQ(server_of(g, &path), kRegDbClassNotReg);
  EXPECT_EQ(create_object(clsid, nullptr, nullptr, &obj), kRegDbClassNotReg);
  reg.set(kzsettings::Root::classes_root, "CLSID\\" + clsid + "\\InprocServer32", "",
          kzsettings::Value::sz("/no/such/module.so"));
  EXPECT_EQ(create_object("Test.Object.1", nullptr, nullptr, &obj), kClassNotAvailable);
  reg.delete_key(kzsettings::Root::classes_root, "Test.Object.1");
  reg.delete_key(kzsettings::Root::classes_root, "CLSID\\" + clsid);
}
