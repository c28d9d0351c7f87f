// Sinks a container hands to the control, each recording what it is told:
// an advise sink (views, saves, closing) and a property notification sink,
// which can also refuse to be the interface it is asked for.
#pragma once

#include "com_interfaces.h"

#include <atomic>
#include <string>
#include <vector>

namespace morvel::test {

template <class Interface>
class RecordingObject : public Interface {
public:
    explicit RecordingObject(const com::IID &iid) : iid_(iid) {}
    virtual ~RecordingObject() = default;
    com::HRESULT QueryInterface(const com::IID &iid, void **out) override
    {
        if (iid == com::IID_IUnknown || (iid == iid_ && answers)) {
            *out = static_cast<Interface *>(this);
            AddRef();
            return com::S_OK;
        }
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    com::ULONG AddRef() override { return ++refs_; }
    com::ULONG Release() override
    {
        const com::ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    // What the sink was told, in order.
    std::vector<std::string> heard;
    // False: the sink does not answer its own interface.
    bool answers = true;

private:
    com::IID iid_;
    std::atomic<com::ULONG> refs_{1};
};

class RecordingAdviseSink final : public RecordingObject<com::IAdviseSink> {
public:
    RecordingAdviseSink() : RecordingObject(com::IID_IAdviseSink) {}
    void OnViewChange(std::uint32_t aspect, std::int32_t lindex) override
    {
        heard.push_back("view " + std::to_string(aspect) + " " + std::to_string(lindex));
    }
    void OnSave() override { heard.push_back("save"); }
    void OnClose() override { heard.push_back("close"); }
};

class RecordingNotifySink final : public RecordingObject<com::IPropertyNotifySink> {
public:
    RecordingNotifySink() : RecordingObject(com::IID_IPropertyNotifySink) {}
    com::HRESULT OnChanged(com::DISPID id) override
    {
        heard.push_back("changed " + std::to_string(id));
        return com::S_OK;
    }
    com::HRESULT OnRequestEdit(com::DISPID) override { return com::S_OK; }
};

// An owning pointer to a newly made sink (which starts with one reference).
template <class T>
com::ComPtr<T> made(T *fresh)
{
    com::ComPtr<T> held;
    *held.put() = fresh;
    return held;
}

} // namespace morvel::test
