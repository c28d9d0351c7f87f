// The object model that the HTTP control and its host share: result codes,
// class and interface identifiers, reference-counted interfaces, a small
// variant, and the thread's error information. Interfaces are abstract
// classes whose identifiers are chosen once here; an object hands out an
// interface by its identifier and lives while references are held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#define MRVCOM_API __attribute__((visibility("default")))

namespace morvel::com {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;

constexpr HRESULT hr(std::uint32_t value) { return static_cast<HRESULT>(value); }
constexpr bool Succeeded(HRESULT h) { return h >= 0; }
constexpr bool Failed(HRESULT h) { return h < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hr(0x80004001);
constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
constexpr HRESULT E_POINTER = hr(0x80004003);
constexpr HRESULT E_FAIL = hr(0x80004005);
constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
constexpr HRESULT E_INVALIDARG = hr(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = hr(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = hr(0x80040154);
constexpr HRESULT CO_E_DLLNOTFOUND = hr(0x8004F008);
constexpr HRESULT CONNECT_E_NOCONNECTION = hr(0x80040200);
constexpr HRESULT OLEOBJ_E_NOVERBS = hr(0x80040180);
constexpr HRESULT OLEOBJ_S_INVALIDVERB = hr(0x00040181);
constexpr HRESULT DV_E_DVASPECT = hr(0x8004006B);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hr(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = hr(0x80020009);
constexpr HRESULT DISP_E_BADINDEX = hr(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hr(0x8002000E);
constexpr HRESULT STG_E_READFAULT = hr(0x8003001E);
constexpr HRESULT STG_E_FILENOTFOUND = hr(0x80030002);
constexpr HRESULT STG_E_INVALIDFUNCTION = hr(0x80030001);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = hr(0x8002801D);
// An automation error with a number of its own: 0x800A0000 + number.
constexpr HRESULT ctlError(int number) { return hr(0x800A0000u + std::uint32_t(number)); }

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
    friend bool operator==(const GUID &, const GUID &) = default;
};
using IID = GUID;
using CLSID = GUID;
inline constexpr GUID GUID_NULL{};

// "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", upper case.
MRVCOM_API std::string guidText(const GUID &guid);
MRVCOM_API bool parseGuid(std::string_view text, GUID &guid);

struct IUnknown {
    virtual HRESULT QueryInterface(const IID &iid, void **out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// An owning interface pointer.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T *p) : p_(p) { if (p_) p_->AddRef(); }
    ComPtr(const ComPtr &o) : ComPtr(o.p_) {}
    ComPtr(ComPtr &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { reset(); }
    ComPtr &operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    void reset() { if (auto *p = std::exchange(p_, nullptr)) p->Release(); }
    // For out parameters: the pointer written there is owned from then on.
    T **put() { reset(); return &p_; }
    void **putVoid() { return reinterpret_cast<void **>(put()); }
    T *get() const { return p_; }
    T *operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T *detach() { return std::exchange(p_, nullptr); }

private:
    T *p_ = nullptr;
};

// Asks an object for another of its interfaces.
template <class T>
HRESULT queryInterface(IUnknown *object, const IID &iid, ComPtr<T> &out)
{
    if (!object)
        return E_POINTER;
    return object->QueryInterface(iid, out.putVoid());
}

// The variant subset the control's members and its bag need.
enum class VarType { Empty, Bool, I2, I4, BStr };
using Variant = std::variant<std::monostate, bool, std::int16_t, std::int32_t, std::u16string>;
inline VarType varType(const Variant &v) { return VarType(v.index()); }
// Converts as automation does: numbers and texts both ways, Boolean true
// as -1; a text that is no number gives DISP_E_TYPEMISMATCH.
MRVCOM_API HRESULT changeType(const Variant &in, VarType to, Variant &out);

// The thread's error information, as a failing member leaves it.
struct ErrorInfo {
    IID guid;
    std::u16string source;
    std::u16string description;
    std::u16string helpFile;
    std::uint32_t helpContext = 0;
};
// Null clears it.
MRVCOM_API void SetErrorInfo(const ErrorInfo *info);
// Takes it (clearing it); false when there is none.
MRVCOM_API bool GetErrorInfo(ErrorInfo &info);

// Text conversions at the edges: the control keeps single-byte text.
MRVCOM_API std::u16string toWide(std::string_view utf8);
MRVCOM_API std::string toUtf8(std::u16string_view wide);

} // namespace morvel::com
