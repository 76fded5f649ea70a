#pragma once

// Internal to cad/automation/: the base of the embedded host's late-bound
// objects and the argument helpers they share.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/core/host_core.h"
#include "cad/db/database.h"
#include "cad/db/filter.h"
#include "platform/automation.h"

namespace zavin::cad {

// The names every object of this folder works with.
using platform::HostError;
using platform::ObjectRef;
using platform::Variant;
using platform::VarKind;
namespace hr = platform::hr;
using Args = std::span<Variant>;

// A late-bound object of the embedded host.
class HostObject : public platform::AutoObject {
 public:
  explicit HostObject(std::shared_ptr<HostCore> core) : core_(std::move(core)) {}

 protected:
  std::shared_ptr<HostCore> core_;
};

// Orders member names without regard to the case of ASCII letters: negative,
// 0 or positive as `a` comes before, is or comes after `b`.
int CompareNames(std::string_view a, std::string_view b);

// The members of one class of objects, shared by all its objects: built once,
// looked up by name without regard to case and without allocating.
template <class Self>
class MemberTable {
 public:
  using Handler = std::function<Variant(Self&, Args)>;

  void Get(std::string_view name, Handler h) { Slot(name).get = std::move(h); }
  void Put(std::string_view name, Handler h) { Slot(name).put = std::move(h); }
  void Method(std::string_view name, Handler h) { Slot(name).method = std::move(h); }
  // A property with a getter and a setter (the setter receives the value as
  // the last argument).
  void Property(std::string_view name, Handler get, Handler put) {
    Get(name, std::move(get));
    Put(name, std::move(put));
  }

  // Automation lets a read-only property be called like a method and a
  // method be read like a property. Nothing for an unknown name or kind.
  const Handler* Find(std::string_view name, platform::InvokeKind kind) const {
    const auto it = Position(name);
    if (it == members_.end() || CompareNames(it->name, name) != 0) return nullptr;
    const Handler* first = &it->method;
    const Handler* second = &it->get;
    if (kind == platform::InvokeKind::Put) first = second = &it->put;
    if (kind == platform::InvokeKind::Get) std::swap(first, second);
    return *first ? first : *second ? second : nullptr;
  }

 private:
  struct Member {
    std::string name;
    Handler get, put, method;
  };
  typename std::vector<Member>::const_iterator Position(std::string_view name) const {
    return std::lower_bound(members_.begin(), members_.end(), name,
                            [](const Member& m, std::string_view n) { return CompareNames(m.name, n) < 0; });
  }
  Member& Slot(std::string_view name) {
    auto it = members_.begin() + (Position(name) - members_.begin());
    if (it == members_.end() || CompareNames(it->name, name) != 0)
      it = members_.insert(it, Member{std::string(name), {}, {}, {}});
    return *it;
  }
  std::vector<Member> members_;  // in CompareNames order
};

// An object whose members are the table `Self::AddMembers` fills once for
// every object of the class (or `Self::Table()` where the class keeps more
// than one). Unknown names and wrong kinds raise HostError(kUnknownName);
// every member found is first offered to the host's fault injection.
template <class Self>
class TableObject : public HostObject {
 public:
  using HostObject::HostObject;

  Variant Invoke(std::string_view member, platform::InvokeKind kind, Args args) override {
    Self& self = static_cast<Self&>(*this);
    const auto* h = self.Table().Find(member, kind);
    if (!h) throw HostError(hr::kUnknownName, "unknown name: " + std::string(member));
    core_->BeforeCall(member);
    return (*h)(self, args);
  }

 protected:
  using Members = MemberTable<Self>;

  static const Members& Table() {
    static const Members table = [] {
      Members t;
      Self::AddMembers(t);
      return t;
    }();
    return table;
  }
};

platform::ObjectRef MakeApplicationObject(std::shared_ptr<HostCore> core);
platform::ObjectRef MakeEntityObject(std::shared_ptr<HostCore> core, std::int64_t id);
platform::ObjectRef MakeSelectionSetsObject(std::shared_ptr<HostCore> core);

// Argument helpers shared by the objects.
Point3 ArgPoint(const platform::Variant& v);
platform::Variant PointValue(const Point3& p);
double ArgReal(const platform::Variant& v);
std::string ArgText(const platform::Variant& v);
// An index argument checked against `count`.
std::int64_t ArgIndex(const platform::Variant& v, std::size_t count);
const platform::Variant& ArgAt(std::span<platform::Variant> args, std::size_t i);

[[noreturn]] void Fail(const std::string& text);
[[noreturn]] void Invalid(const std::string& text);

// A table or selection-set name the host accepts.
bool ValidSymbolName(const std::string& name);
// A name argument, as opposed to an index.
bool IsNameArg(const platform::Variant& v);
// The selection filter given by the type and data arguments at `at` and `at + 1`.
std::vector<FilterTerm> FilterArgs(std::span<platform::Variant> args, std::size_t at);
[[noreturn]] void ThrowCancelled();

}  // namespace zavin::cad
