// The framework's storage persistence: the control's stream persistence,
// byte for byte, in the storage's stream "CONTROLSAVESTREAM".
#include "control_base.h"

namespace morvel::webpull {

using namespace com;

namespace {

const std::u16string SaveStreamName = u"CONTROLSAVESTREAM";
constexpr std::uint32_t SaveMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE; // 0x1011
constexpr std::uint32_t LoadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;                // 0x10

} // namespace

HRESULT ControlBase::InitNew(IStorage *storage)
{
    if (!storage)
        return E_POINTER;
    return InitNew();
}

HRESULT ControlBase::Load(IStorage *storage)
{
    if (!storage)
        return E_POINTER;
    ComPtr<IStream> stream;
    const HRESULT h = storage->OpenStream(SaveStreamName, LoadMode, stream.put());
    if (Failed(h))
        return h;
    return Load(stream.get());
}

HRESULT ControlBase::Save(IStorage *storage, bool)
{
    if (!storage)
        return E_POINTER;
    storageSaved_ = false;
    ComPtr<IStream> stream;
    HRESULT h = storage->CreateStream(SaveStreamName, SaveMode, stream.put());
    if (Succeeded(h))
        h = Save(stream.get(), false);
    storageSaved_ = Succeeded(h);
    return h;
}

HRESULT ControlBase::SaveCompleted(IStorage *)
{
    // Only a save that went through makes the control clean.
    if (storageSaved_) {
        storageSaved_ = false;
        dirty_ = false;
        SendOnSave();
    }
    return S_OK;
}

} // namespace morvel::webpull
