// The complex types Service and ServiceList and the registrations of the
// library's types and proxies while the process runs.
#include "sysinfo/client/Lib_SysInfo_Intf.h"

#include <utility>

#include "base/exception.h"
#include "rpc/rpc_registry.h"

namespace {

// Replaces the first "%d" with the index; both callers pass a format that holds one.
std::string WithIndex(const char* format, int index) {
  std::string text = format;
  size_t at = text.find("%d");
  return text.replace(at, 2, std::to_string(index));
}

}  // namespace

void Service::Assign(const Service& aSource) {
  Name = aSource.Name;
  Start = aSource.Start;
}

void Service::ReadComplex(const rpc::ServiceEntry& aEntry) {
  Name = aEntry.name;
  Start = aEntry.start;
}

void Service::WriteComplex(rpc::ServiceEntry& aEntry) const {
  aEntry.name = Name;
  aEntry.start = Start;
}

// Growth steps: 0 becomes 4, 8 becomes 12, 9 becomes 25, 64 becomes 80 and 100 becomes 125.
size_t ServiceList::Grown(size_t length) {
  if (length < 9) return length + 4;
  if (length <= 64) return length + 16;
  return length + length / 4;
}

Service* ServiceList::Add() {
  Add(std::make_unique<Service>());
  return FArray[FCount - 1].get();
}

int ServiceList::Add(std::unique_ptr<Service> Value) {
  // FArray's size is the capacity and FCount the number in use; slots past FCount stay null until
  // filled.
  if (static_cast<size_t>(FCount) == FArray.size()) FArray.resize(Grown(FArray.size()));
  FArray[FCount] = std::move(Value);
  // Returns the index the element was given.
  return FCount++;
}

void ServiceList::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= FCount) throw Exception(WithIndex("Invalid index %d", aIndex));
  // Erasing shrinks the vector itself, and the elements after it move down one index.
  FArray.erase(FArray.begin() + aIndex);
  --FCount;
}

void ServiceList::Clear() {
  FArray.clear();
  FCount = 0;
}

// Shrinking frees the elements dropped; growing fills each new slot with a fresh Service.
// Afterwards the capacity equals the count.
void ServiceList::Resize(int ElementCount) {
  if (ElementCount == FCount) return;
  FArray.resize(static_cast<size_t>(ElementCount));
  for (int i = FCount; i < ElementCount; ++i) FArray[i] = std::make_unique<Service>();
  FCount = ElementCount;
}

void ServiceList::CheckIndex(int aIndex) const {
  if (aIndex < 0 || aIndex >= FCount) {
    throw Exception(WithIndex("Array index out of bounds (%d).", aIndex));
  }
}

Service* ServiceList::GetItems(int aIndex) const {
  CheckIndex(aIndex);
  return FArray[aIndex].get();
}

Service* ServiceList::GetItemRef(int aIndex) const { return GetItems(aIndex); }

void ServiceList::SetItems(int aIndex, std::unique_ptr<Service> Value) {
  CheckIndex(aIndex);
  // The element already in place is handed back as an owner: keep it, and
  // do not free it twice.
  if (Value.get() == FArray[aIndex].get()) {
    static_cast<void>(Value.release());
    return;
  }
  // Replacing an element frees the one it replaces.
  FArray[aIndex] = std::move(Value);
}

void ServiceList::SetItemRef(int aIndex, std::unique_ptr<Service> Ref) {
  SetItems(aIndex, std::move(Ref));
}

// The elements are fresh objects with their fields copied, so the two lists share none. A null
// source element leaves a default Service.
void ServiceList::Assign(const ServiceList& iSource) {
  if (&iSource == this) return;
  Clear();
  Resize(iSource.Count());
  for (int i = 0; i < iSource.Count(); ++i) {
    if (iSource.FArray[i]) FArray[i]->Assign(*iSource.FArray[i]);
  }
}

// One element per entry, each with its fields read from that entry.
void ServiceList::ReadComplex(const rpc::Value& ASerializer) {
  Clear();
  Resize(static_cast<int>(ASerializer.services.size()));
  for (int i = 0; i < FCount; ++i) FArray[i]->ReadComplex(ASerializer.services[i]);
}

// Writes exactly FCount entries; a null element becomes a default entry.
void ServiceList::WriteComplex(rpc::Value& ASerializer) const {
  ASerializer.type = rpc::Type::kServiceList;
  ASerializer.services.assign(static_cast<size_t>(FCount), rpc::ServiceEntry());
  for (int i = 0; i < FCount; ++i) {
    if (FArray[i]) FArray[i]->WriteComplex(ASerializer.services[i]);
  }
}

std::shared_ptr<ISvr_SysInfo> CoSvr_SysInfo::Create(
    const std::shared_ptr<rpc::Message>& aMessage,
    std::shared_ptr<rpc::Channel> aTransportChannel) {
  return std::make_shared<TSvr_SysInfo_Proxy>(aMessage, std::move(aTransportChannel));
}

std::shared_ptr<ISvc_SysAdmin> CoSvc_SysAdmin::Create(
    const std::shared_ptr<rpc::Message>& aMessage,
    std::shared_ptr<rpc::Channel> aTransportChannel) {
  return std::make_shared<TSvc_SysAdmin_Proxy>(aMessage, std::move(aTransportChannel));
}

namespace {

// Registers the library while the process runs: the two complex types, so
// a reader can create them by name, then a proxy per interface identifier;
// withdraws the same four in the same order at the end.
class Registration {
 public:
  // The complex types are registered before the proxies, and the destructor withdraws them in that
  // same order.
  Registration() {
    rpc::Registry::RegisterComplexType("Service");
    rpc::Registry::RegisterComplexType("ServiceList");
    rpc::Registry::RegisterProxy(IID_Svr_SysInfo, [](std::shared_ptr<rpc::Message> message,
                                                     std::shared_ptr<rpc::Channel> channel) {
      return std::static_pointer_cast<void>(CoSvr_SysInfo::Create(message, std::move(channel)));
    });
    rpc::Registry::RegisterProxy(IID_Svc_SysAdmin, [](std::shared_ptr<rpc::Message> message,
                                                      std::shared_ptr<rpc::Channel> channel) {
      return std::static_pointer_cast<void>(CoSvc_SysAdmin::Create(message, std::move(channel)));
    });
  }
  ~Registration() {
    rpc::Registry::UnregisterComplexType("Service");
    rpc::Registry::UnregisterComplexType("ServiceList");
    rpc::Registry::UnregisterProxy(IID_Svr_SysInfo);
    rpc::Registry::UnregisterProxy(IID_Svc_SysAdmin);
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
};

// A namespace-scope object: built during static initialisation and destroyed at normal program
// exit.
const Registration registration;

}  // namespace
