// The container's side of an embedded control: a client site that answers
// ambient properties, and an event sink that hands every event to a
// callback. Hosts and tests build on them.
#pragma once

#include "com_interfaces.h"

#include <functional>

namespace morvel::com {

// Answers an ambient property; false when it is not available.
using AmbientSource = std::function<bool(DISPID id, Variant &value)>;
MRVCOM_API HRESULT CreateClientSite(AmbientSource ambient, IOleClientSite **out);

// Every event: its member number and its arguments in order.
using EventHandler = std::function<void(DISPID id, const std::vector<Variant> &args)>;
// A sink for the event interface eventIid (it answers IDispatch too).
// Detach with setHandler({}) before the handler's owner goes.
struct IEventSink : IDispatch {
    virtual void setHandler(EventHandler handler) = 0;
};
MRVCOM_API HRESULT CreateEventSink(const IID &eventIid, EventHandler handler, IEventSink **out);

} // namespace morvel::com
