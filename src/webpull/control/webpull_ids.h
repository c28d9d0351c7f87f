// The HTTP control's fixed identifiers and member numbers: what a host
// needs to create it, drive it and take its events. Chosen once; a host
// stores CLSID_HTTP in its form data, so they never change.
#pragma once

#include "com_base.h"

namespace morvel::webpull {

inline constexpr com::GUID LIBID_HTTPLib{0x3D0B8E41, 0x1DFD, 0x43D2, {0x92, 0xB2, 0x13, 0x4D, 0x19, 0x87, 0xF2, 0xB7}};
inline constexpr com::CLSID CLSID_HTTP{0x1E168F12, 0x8295, 0x4333, {0x9F, 0xD2, 0x08, 0x8C, 0x2F, 0x26, 0x89, 0xAF}};
inline constexpr com::IID IID_IHTTP{0x92230CBF, 0x3822, 0x46E9, {0x97, 0x58, 0xF2, 0xEE, 0xF4, 0x1F, 0x37, 0x1B}};
inline constexpr com::IID DIID_DHTTPEvents{0xAE36929A, 0x9825, 0x479C, {0x8E, 0x16, 0xA6, 0x32, 0x6A, 0xB5, 0x0A, 0x37}};

// The file name of the control library in the program folder.
inline constexpr const char *WebpullLibraryName = "libwebpull.so";

enum HttpDispid : com::DISPID {
    DISPID_WinsockInfo = 1, DISPID_WinsockStatus, DISPID_WinsockPath, DISPID_WinsockLoaded,
    DISPID_WinsockMaxSockets, DISPID_WinsockMaxDatagramSize, DISPID_LocalHost, DISPID_URL, DISPID_URLScheme,
    DISPID_URLServer, DISPID_URLPort, DISPID_URLPath, DISPID_ProxyServer, DISPID_ProxyPort, DISPID_Action,
    DISPID_PostData, DISPID_AttachedFile, DISPID_ContentType, DISPID_User, DISPID_Password, DISPID_Authorization,
    DISPID_Accept, DISPID_From, DISPID_UserAgent, DISPID_IfModifiedSince, DISPID_Referer, DISPID_Pragma,
    DISPID_OtherHeaders, DISPID_StatusLine, DISPID_HTTPVersion, DISPID_LocalFile, DISPID_SocketHandle,
};

enum HttpEventDispid : com::DISPID {
    DISPID_Error = 1, DISPID_Connected, DISPID_Disconnected, DISPID_Header, DISPID_StartTransfer, DISPID_Transfer,
    DISPID_EndTransfer,
};

} // namespace morvel::webpull
