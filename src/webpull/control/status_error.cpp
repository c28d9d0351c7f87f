// How the control's statuses become automation errors.
#include "http_control.h"

#include "webpull_ids.h"
#include "winsock_table.h"

namespace morvel::webpull {

StatusError ErrorForStatus(Status status, const char *message)
{
    if (status == 0)
        return {com::S_OK, {}};
    if (status == ErrInterrupted)
        return {com::ctlError(ErrInterrupted), "Interrupted."};
    if (status == ErrOutOfMemory)
        return {com::ctlError(7), "Out of memory."};
    if (message)
        return {com::ctlError(status), message};
    // Winsock codes and the file read code: shifted past the control's own
    // numbers, with the string table's text.
    char text[120];
    LoadErrorText(status, text, sizeof text);
    return {com::ctlError(status + 15001), text};
}

com::HRESULT RaiseError(com::HRESULT result, const std::string &description)
{
    com::ErrorInfo info;
    info.guid = IID_IHTTP;
    info.source = u"HTTP";
    info.description = InlineString::toWide(std::string_view(description).substr(0, 255));
    info.helpFile = u"HTTP.HLP";
    info.helpContext = 0;
    com::SetErrorInfo(&info);
    return result;
}

} // namespace morvel::webpull
