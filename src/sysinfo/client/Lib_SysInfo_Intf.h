#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rpc/rpc_message.h"

// The remote interfaces of the system information service, as the client
// sees them: library "Lib_SysInfo", interfaces Svr_SysInfo and Svc_SysAdmin
// with their proxies and factories, and the complex types Service and
// ServiceList. AnsiString parameters are 8-bit text in the ANSI code page,
// given and returned as they travel (the caller converts); WideString
// parameters are UTF-8 text.

inline constexpr const char* LibraryName = "Lib_SysInfo";
inline constexpr const char* IID_Svr_SysInfo = "{200045DD-E7A2-4149-BD60-78C39AA5992B}";
inline constexpr const char* IID_Svc_SysAdmin = "{75EE89AB-8585-4E2C-89D1-14D862E8BAA6}";

// One service of the system information service and its start flag.
class Service {
 public:
  Service() = default;
  Service(std::string aName, bool aStart) : Name(std::move(aName)), Start(aStart) {}
  virtual ~Service() = default;

  void Assign(const Service& aSource);
  // Name, then Start, from or into the element as it travels.
  void ReadComplex(const rpc::ServiceEntry& aEntry);
  void WriteComplex(rpc::ServiceEntry& aEntry) const;

  std::string Name;  // AnsiString
  bool Start = false;
};

// An owning, indexed list of services: a dynamic array whose length may
// exceed the element count, grown by steps as Add needs room.
class ServiceList {
 public:
  ServiceList() = default;
  virtual ~ServiceList() = default;
  ServiceList(const ServiceList&) = delete;
  ServiceList& operator=(const ServiceList&) = delete;

  int Count() const { return FCount; }
  // The element at `aIndex`; raises "Array index out of bounds (%d).".
  Service* Items(int aIndex) const { return GetItems(aIndex); }
  Service* operator[](int aIndex) const { return GetItems(aIndex); }
  // The raw array: its length is the capacity, the first Count slots hold
  // the elements.
  const std::vector<std::unique_ptr<Service>>& InnerArray() const { return FArray; }

  // Appends a new empty service and returns it (the list owns it).
  Service* Add();
  // Appends `Value` and returns its index.
  int Add(std::unique_ptr<Service> Value);
  // Frees the element at `aIndex` and moves the later ones down; raises
  // "Invalid index %d" for an index outside 0 to Count - 1.
  void Delete(int aIndex);
  void Clear();
  // Frees the surplus elements from the end or creates empty services for
  // the new positions; the array length becomes ElementCount.
  void Resize(int ElementCount);

  Service* GetItems(int aIndex) const;
  Service* GetItemRef(int aIndex) const;
  // Replace the element at `aIndex`, freeing the one that leaves; the
  // element already in place is kept. Raise "Array index out of bounds
  // (%d)." and change nothing for an index outside the list.
  void SetItems(int aIndex, std::unique_ptr<Service> Value);
  void SetItemRef(int aIndex, std::unique_ptr<Service> Ref);

  // Becomes a copy of `iSource`, element by element.
  void Assign(const ServiceList& iSource);
  // The list from or into the value of type kServiceList as it travels.
  void ReadComplex(const rpc::Value& ASerializer);
  void WriteComplex(rpc::Value& ASerializer) const;

  static const char* GetItemType() { return "Service"; }
  static std::unique_ptr<Service> GetItemClass() { return std::make_unique<Service>(); }
  // The width of one object reference in the original array.
  static int GetItemSize() { return 4; }

 private:
  void CheckIndex(int aIndex) const;
  // The array length after one growth step from `length`.
  static size_t Grown(size_t length);

  std::vector<std::unique_ptr<Service>> FArray;
  int FCount = 0;
};

// Svr_SysInfo, operations in slot order.
class ISvr_SysInfo {
 public:
  virtual ~ISvr_SysInfo() = default;
  virtual std::string GetServers(int32_t TypeSystem) = 0;
  virtual std::string GetClients(int32_t TypeSystem) = 0;
  virtual std::string GetServer(const std::string& HLNumber, int32_t DataOption) = 0;
  virtual std::string GetClient(const std::string& HLNumber, const std::string& UserName,
                                int32_t DataOption) = 0;
  virtual bool SetClient(const std::string& HLNumber, const std::string& UserName,
                         const std::string& SysInfo) = 0;
  virtual bool SetServer(const std::string& HLNumber, const std::string& UserName,
                         const std::string& SysInfo) = 0;
  virtual bool SetClientCurrentUser(const std::string& HLNumber, const std::string& UserName,
                                    const std::string& SysInfo) = 0;
  virtual std::string Execute(const std::string& ProcessLogicalName, const std::string& InputParams,
                              std::string& OutPutParams) = 0;
  virtual std::string GetPlatformServer() = 0;
  virtual bool SetPlatformServer(const std::string& SysInfo) = 0;
  virtual std::string GetPlatformClient() = 0;
  virtual bool SetPlatformClient(const std::string& SysInfo) = 0;
};

// Svc_SysAdmin, operations in slot order.
class ISvc_SysAdmin {
 public:
  virtual ~ISvc_SysAdmin() = default;
  virtual bool GetServices(ServiceList& aServiceList) = 0;
  virtual void InterruptServices() = 0;
  virtual void ReleaseServices() = 0;
  virtual bool ServicesInterrupted() = 0;
};

// What every proxy holds: the message and the channel it was made with,
// used for every call.
class TROProxy {
 public:
  TROProxy(std::shared_ptr<rpc::Message> aMessage, std::shared_ptr<rpc::Channel> aTransportChannel)
      : FMessage(std::move(aMessage)), FTransportChannel(std::move(aTransportChannel)) {}
  virtual ~TROProxy() = default;
  TROProxy(const TROProxy&) = delete;
  TROProxy& operator=(const TROProxy&) = delete;

 protected:
  virtual std::string GetInterfaceName() const = 0;
  rpc::Message& Message() const { return *FMessage; }
  rpc::Channel& TransportChannel() const { return *FTransportChannel; }

 private:
  std::shared_ptr<rpc::Message> FMessage;
  std::shared_ptr<rpc::Channel> FTransportChannel;
};

class TSvr_SysInfo_Proxy : public TROProxy, public ISvr_SysInfo {
 public:
  using TROProxy::TROProxy;
  std::string GetServers(int32_t TypeSystem) override;
  std::string GetClients(int32_t TypeSystem) override;
  std::string GetServer(const std::string& HLNumber, int32_t DataOption) override;
  std::string GetClient(const std::string& HLNumber, const std::string& UserName,
                        int32_t DataOption) override;
  bool SetClient(const std::string& HLNumber, const std::string& UserName,
                 const std::string& SysInfo) override;
  bool SetServer(const std::string& HLNumber, const std::string& UserName,
                 const std::string& SysInfo) override;
  bool SetClientCurrentUser(const std::string& HLNumber, const std::string& UserName,
                            const std::string& SysInfo) override;
  std::string Execute(const std::string& ProcessLogicalName, const std::string& InputParams,
                      std::string& OutPutParams) override;
  std::string GetPlatformServer() override;
  bool SetPlatformServer(const std::string& SysInfo) override;
  std::string GetPlatformClient() override;
  bool SetPlatformClient(const std::string& SysInfo) override;

 protected:
  std::string GetInterfaceName() const override { return "Svr_SysInfo"; }
};

class TSvc_SysAdmin_Proxy : public TROProxy, public ISvc_SysAdmin {
 public:
  using TROProxy::TROProxy;
  bool GetServices(ServiceList& aServiceList) override;
  void InterruptServices() override;
  void ReleaseServices() override;
  bool ServicesInterrupted() override;

 protected:
  std::string GetInterfaceName() const override { return "Svc_SysAdmin"; }
};

class CoSvr_SysInfo {
 public:
  CoSvr_SysInfo() = delete;
  static std::shared_ptr<ISvr_SysInfo> Create(const std::shared_ptr<rpc::Message>& aMessage,
                                              std::shared_ptr<rpc::Channel> aTransportChannel);
};

class CoSvc_SysAdmin {
 public:
  CoSvc_SysAdmin() = delete;
  static std::shared_ptr<ISvc_SysAdmin> Create(const std::shared_ptr<rpc::Message>& aMessage,
                                               std::shared_ptr<rpc::Channel> aTransportChannel);
};
