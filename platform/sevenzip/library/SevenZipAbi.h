/*
 * Mirrors the library's binary layout in plain C++ types: status codes, the 16-byte variant,
 * property and result ids, interface ids built from one fixed template, and the interfaces whose
 * virtual functions form the tables the library calls through. Each interface adds its methods
 * after those of its base, so declaration order is slot order and must not change. Every interface
 * carries its id as kIid for QueryInterface implementations to compare against. Its destructor is
 * protected, so an object can be freed only by Release().
 */
#pragma once
// Our own declarations of the binary interface of the 7-Zip library
// (/usr/lib/p7zip/7z.so), written from its documented COM-like ABI.
//
// What matters about this ABI on Linux x86-64:
// - Interfaces are classes of pure virtual functions in a fixed slot order.
//   The library's IUnknown has NO virtual destructor, so our interfaces have
//   none either: objects are freed only through Release().
// - wchar_t is 32 bits; BSTR is a wchar_t text with a length prefix that only
//   the library's own SysAllocString/SysFreeString may make and free.
// - PROPVARIANT is 16 bytes: a type word, three reserved words, an 8-byte
//   value. Values holding a BSTR are cleared with the library's VariantClear.
// - HRESULT and the LONG results are 32-bit signed; ULONG is 32-bit unsigned.
#include <cstdint>

namespace tw::sevenzip::abi {

using HRESULT = std::int32_t;
using PROPID = std::uint32_t;
using VARTYPE = std::uint16_t;
using BSTR = wchar_t*;
using VARIANT_BOOL = std::int16_t;

constexpr HRESULT kOk = 0;
// A success code distinct from kOk: it is not negative, yet a test for equality with kOk treats it
// as failure.
constexpr HRESULT kFalse = 1;
// The error codes have the top bit set, so as signed 32-bit values they are all negative.
constexpr HRESULT kNotImpl = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT kAbort = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kOutOfMemory = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kInvalidFunction = static_cast<HRESULT>(0x80030001u);
// True is all sixteen bits set; PropVariant::Bool reads any nonzero word as true.
constexpr VARIANT_BOOL kVariantTrue = -1;
constexpr VARIANT_BOOL kVariantFalse = 0;

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
// Compares field by field; two ids are equal only when all sixteen bytes match.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.data4[i] != b.data4[i]) return false;
  return true;
}

// A 64-bit time stored as two 32-bit halves; the full value is (high << 32) | low.
struct FILETIME {
  std::uint32_t low;
  std::uint32_t high;
};

// Only the variant types read or written here are listed; their values are fixed by the ABI and
// must match the library's.
enum VarType : VARTYPE {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_FILETIME = 64,
};

struct PROPVARIANT {
  VARTYPE vt;
  std::uint16_t reserved1;
  std::uint16_t reserved2;
  std::uint16_t reserved3;
  // The union is eight bytes, the size of its widest members (the 64-bit integers and the
  // pointer), which with the 8-byte header makes 16.
  union {
    std::int8_t cVal;
    std::uint8_t bVal;
    std::int16_t iVal;
    std::uint16_t uiVal;
    std::int32_t lVal;
    std::uint32_t ulVal;
    std::int64_t hVal;
    std::uint64_t uhVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    FILETIME filetime;
    BSTR bstrVal;
  };
};
// Stops the build if padding or a changed member breaks the layout the library expects.
static_assert(sizeof(PROPVARIANT) == 16);

// Item and archive property ids.
enum PropId : PROPID {
  // Ids are matched by value, not by position, so the listing need not follow numeric order
  // (kpidIsAnti comes after kpidComment).
  kpidPath = 3,
  kpidName = 4,
  kpidExtension = 5,
  kpidIsDir = 6,
  kpidSize = 7,
  kpidPackSize = 8,
  kpidAttrib = 9,
  kpidCTime = 10,
  kpidATime = 11,
  kpidMTime = 12,
  kpidSolid = 13,
  kpidEncrypted = 15,
  kpidCRC = 19,
  kpidComment = 28,
  kpidIsAnti = 21,
  kpidPhySize = 44,
  kpidCharacts = 47,
  kpidPosixAttrib = 53,
  kpidSymLink = 54,
  kpidError = 55,
  kpidErrorFlags = 71,
  kpidHardLink = 90,
};

// Bits of the archive property kpidErrorFlags.
enum ErrorFlags : std::uint32_t {
  // Flags combine: a value of 0x22 means both a headers error and an unexpected end.
  kErrorIsNotArc = 1u << 0,
  kErrorHeaders = 1u << 1,
  kErrorUnexpectedEnd = 1u << 5,
  kErrorDataAfterEnd = 1u << 6,
};

// Properties of the format handlers (GetHandlerProperty2).
enum HandlerPropId : PROPID {
  // Handler property ids are a space apart from item ids, so the same number means something
  // different here.
  kHandlerName = 0,
  kHandlerClassId = 1,
  kHandlerExtension = 2,
  kHandlerAddExtension = 3,
  kHandlerUpdate = 4,
};

// Answers of IArchiveExtractCallback.
enum AskMode : std::int32_t { kAskExtract = 0, kAskTest = 1, kAskSkip = 2 };
enum OperationResult : std::int32_t {
  // Codes the library passes to IArchiveExtractCallback::SetOperationResult; kResultOk is the only
  // success.
  kResultOk = 0,
  kResultUnsupportedMethod = 1,
  kResultDataError = 2,
  kResultCrcError = 3,
  kResultUnavailable = 4,
  kResultUnexpectedEnd = 5,
  kResultDataAfterEnd = 6,
  kResultIsNotArc = 7,
  kResultHeadersError = 8,
  kResultWrongPassword = 9,
};

// Origins for Seek; SeekPosition answers any other value with kInvalidFunction.
enum SeekOrigin : std::uint32_t { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

// The library's interface ids are {23170F69-40C1-278A-0000-00gg00ii0000}:
// gg the group, ii the interface.
constexpr GUID InterfaceId(std::uint8_t group, std::uint8_t id) {
  // InterfaceId(6, 0x60), the id of IInArchive, puts 6 in data4[3] and 0x60 in data4[5], giving
  // {23170F69-40C1-278A-0000-000600600000}.
  return GUID{0x23170F69u, 0x40C1u, 0x278Au, {0, 0, 0, group, 0, id, 0, 0}};
}
// A format handler's class id is {23170F69-40C1-278A-1000-000110ff0000}.
constexpr GUID HandlerClassId(std::uint8_t formatId) {
  // The format id lands in data4[5]: HandlerClassId(0x07) gives
  // {23170F69-40C1-278A-1000-000110070000}.
  return GUID{0x23170F69u, 0x40C1u, 0x278Au, {0x10, 0x00, 0x00, 0x01, 0x10, formatId, 0, 0}};
}
// The standard COM id of IUnknown, {00000000-0000-0000-C000-000000000046}; the QueryInterface
// implementations here accept it and answer with their primary interface pointer.
constexpr GUID kIID_IUnknown{0x00000000u, 0x0000u, 0x0000u, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  // These three fill the first three table slots of every interface below; AddRef and Release
  // return the new reference count.
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  // Protected and non-virtual: deleting through an interface pointer does not compile, and no
  // destructor slot enters the table.
  ~IUnknown() = default;
};

struct ISequentialInStream : IUnknown {
  static constexpr GUID kIid = InterfaceId(3, 0x01);
  // A read may deliver fewer bytes than asked; the streams here report 0 in processed at the end
  // and still return kOk.
  virtual HRESULT Read(void* data, std::uint32_t size, std::uint32_t* processed) = 0;

 protected:
  ~ISequentialInStream() = default;
};

struct ISequentialOutStream : IUnknown {
  static constexpr GUID kIid = InterfaceId(3, 0x02);
  virtual HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* processed) = 0;

 protected:
  ~ISequentialOutStream() = default;
};

struct IInStream : ISequentialInStream {
  static constexpr GUID kIid = InterfaceId(3, 0x03);
  // Seek takes the slot after Read, so an IInStream can be handed over wherever an
  // ISequentialInStream is wanted.
  virtual HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) = 0;

 protected:
  ~IInStream() = default;
};

struct IOutStream : ISequentialOutStream {
  static constexpr GUID kIid = InterfaceId(3, 0x04);
  virtual HRESULT Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* newPosition) = 0;
  virtual HRESULT SetSize(std::uint64_t size) = 0;

 protected:
  ~IOutStream() = default;
};

struct IStreamGetSize : IUnknown {
  static constexpr GUID kIid = InterfaceId(3, 0x06);
  // A separate interface, so an object that offers it answers QueryInterface with a different base
  // pointer (see VolumeInStream).
  virtual HRESULT GetSize(std::uint64_t* size) = 0;

 protected:
  ~IStreamGetSize() = default;
};

struct IProgress : IUnknown {
  static constexpr GUID kIid = InterfaceId(0, 0x05);
  virtual HRESULT SetTotal(std::uint64_t total) = 0;
  virtual HRESULT SetCompleted(const std::uint64_t* completed) = 0;

 protected:
  ~IProgress() = default;
};

struct ICryptoGetTextPassword : IUnknown {
  static constexpr GUID kIid = InterfaceId(5, 0x10);
  // The password returned must come from the library's SysAllocString, as SupplyPassword makes it.
  virtual HRESULT CryptoGetTextPassword(BSTR* password) = 0;

 protected:
  ~ICryptoGetTextPassword() = default;
};

struct ICryptoGetTextPassword2 : IUnknown {
  static constexpr GUID kIid = InterfaceId(5, 0x11);
  // isDefined reports whether a password is given at all, alongside the text itself.
  virtual HRESULT CryptoGetTextPassword2(std::int32_t* isDefined, BSTR* password) = 0;

 protected:
  ~ICryptoGetTextPassword2() = default;
};

struct ISetProperties : IUnknown {
  static constexpr GUID kIid = InterfaceId(6, 0x03);
  // names and values are parallel arrays of count entries each.
  virtual HRESULT SetProperties(const wchar_t* const* names, const PROPVARIANT* values,
                                std::uint32_t count) = 0;

 protected:
  ~ISetProperties() = default;
};

struct IArchiveOpenCallback : IUnknown {
  static constexpr GUID kIid = InterfaceId(6, 0x10);
  virtual HRESULT SetTotal(const std::uint64_t* files, const std::uint64_t* bytes) = 0;
  virtual HRESULT SetCompleted(const std::uint64_t* files, const std::uint64_t* bytes) = 0;

 protected:
  ~IArchiveOpenCallback() = default;
};

struct IArchiveExtractCallback : IProgress {
  // Derives from IProgress, so its table begins with SetTotal and SetCompleted, which is why
  // QueryExtractCallback also accepts IProgress's id.
  static constexpr GUID kIid = InterfaceId(6, 0x20);
  // askMode takes an AskMode value; SetOperationResult takes an OperationResult value.
  virtual HRESULT GetStream(std::uint32_t index, ISequentialOutStream** out, std::int32_t askMode) = 0;
  virtual HRESULT PrepareOperation(std::int32_t askMode) = 0;
  virtual HRESULT SetOperationResult(std::int32_t result) = 0;

 protected:
  ~IArchiveExtractCallback() = default;
};

struct IArchiveOpenVolumeCallback : IUnknown {
  static constexpr GUID kIid = InterfaceId(6, 0x30);
  virtual HRESULT GetProperty(PROPID propId, PROPVARIANT* value) = 0;
  virtual HRESULT GetStream(const wchar_t* name, IInStream** stream) = 0;

 protected:
  ~IArchiveOpenVolumeCallback() = default;
};

struct IInArchive : IUnknown {
  static constexpr GUID kIid = InterfaceId(6, 0x60);
  virtual HRESULT Open(IInStream* stream, const std::uint64_t* maxCheckStartPosition,
                       IArchiveOpenCallback* callback) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetNumberOfItems(std::uint32_t* count) = 0;
  virtual HRESULT GetProperty(std::uint32_t index, PROPID propId, PROPVARIANT* value) = 0;
  virtual HRESULT Extract(const std::uint32_t* indices, std::uint32_t count, std::int32_t testMode,
                          IArchiveExtractCallback* callback) = 0;
  virtual HRESULT GetArchiveProperty(PROPID propId, PROPVARIANT* value) = 0;
  virtual HRESULT GetNumberOfProperties(std::uint32_t* count) = 0;
  virtual HRESULT GetPropertyInfo(std::uint32_t index, BSTR* name, PROPID* propId, VARTYPE* type) = 0;
  virtual HRESULT GetNumberOfArchiveProperties(std::uint32_t* count) = 0;
  virtual HRESULT GetArchivePropertyInfo(std::uint32_t index, BSTR* name, PROPID* propId,
                                         VARTYPE* type) = 0;

 protected:
  ~IInArchive() = default;
};

// A handler that can read its archive from a one-way stream (tar); its items
// are then met one by one while it extracts them all.
struct IArchiveOpenSeq : IUnknown {
  static constexpr GUID kIid = InterfaceId(6, 0x61);
  virtual HRESULT OpenSeq(ISequentialInStream* stream) = 0;

 protected:
  ~IArchiveOpenSeq() = default;
};

struct IArchiveUpdateCallback : IProgress {
  // Like the extract callback it derives from IProgress, so its first own slot follows
  // SetCompleted.
  static constexpr GUID kIid = InterfaceId(6, 0x80);
  virtual HRESULT GetUpdateItemInfo(std::uint32_t index, std::int32_t* newData, std::int32_t* newProps,
                                    std::uint32_t* indexInArchive) = 0;
  virtual HRESULT GetProperty(std::uint32_t index, PROPID propId, PROPVARIANT* value) = 0;
  virtual HRESULT GetStream(std::uint32_t index, ISequentialInStream** stream) = 0;
  virtual HRESULT SetOperationResult(std::int32_t result) = 0;

 protected:
  ~IArchiveUpdateCallback() = default;
};

struct IArchiveUpdateCallback2 : IArchiveUpdateCallback {
  // Extends IArchiveUpdateCallback, adding two slots after SetOperationResult, so it can stand in
  // wherever the base is wanted.
  static constexpr GUID kIid = InterfaceId(6, 0x82);
  virtual HRESULT GetVolumeSize(std::uint32_t index, std::uint64_t* size) = 0;
  virtual HRESULT GetVolumeStream(std::uint32_t index, ISequentialOutStream** stream) = 0;

 protected:
  ~IArchiveUpdateCallback2() = default;
};

struct IOutArchive : IUnknown {
  static constexpr GUID kIid = InterfaceId(6, 0xA0);
  // UpdateItems writes to a one-way stream, the kind the pipe's writing side offers.
  virtual HRESULT UpdateItems(ISequentialOutStream* out, std::uint32_t count,
                              IArchiveUpdateCallback* callback) = 0;
  virtual HRESULT GetFileTimeType(std::uint32_t* type) = 0;

 protected:
  ~IOutArchive() = default;
};

// Exported entry points.
using CreateObjectFunc = HRESULT (*)(const GUID* classId, const GUID* iid, void** out);
using GetNumberOfFormatsFunc = HRESULT (*)(std::uint32_t* count);
using GetHandlerProperty2Func = HRESULT (*)(std::uint32_t index, PROPID propId, PROPVARIANT* value);
using SysAllocStringFunc = BSTR (*)(const wchar_t* text);
using SysFreeStringFunc = void (*)(BSTR text);
using VariantClearFunc = HRESULT (*)(PROPVARIANT* value);

}  // namespace tw::sevenzip::abi
