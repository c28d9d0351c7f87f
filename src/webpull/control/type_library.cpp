// The control's type library as data, and its registration.
#include "type_library.h"

#include "module.h"
#include "registry.h"
#include "webpull_ids.h"

#include <QFileInfo>

namespace morvel::webpull {

using com::VarType;

const TypeLibrary &HttpTypeLibrary()
{
    static const TypeLibrary library{
        LIBID_HTTPLib,
        "HTTPLib",
        "HTTP Control Library",
        2,
        0,
        "HTTP",
        "HTTP Control",
        {IID_IHTTP,
         "IHTTP",
         "Dispatch interface for HTTP Control",
         {
             {DISPID_WinsockInfo, "WinsockInfo", VarType::BStr, "Identifying information about the loaded Winsock stack."},
             {DISPID_WinsockStatus, "WinsockStatus", VarType::BStr, "The status of the Winsock stack."},
             {DISPID_WinsockPath, "WinsockPath", VarType::BStr, "The path to the Winsock DLL used."},
             {DISPID_WinsockLoaded, "WinsockLoaded", VarType::Bool, "Loads and unloads Winsock on demand."},
             {DISPID_WinsockMaxSockets, "WinsockMaxSockets", VarType::I4, "Maximum number of sockets available to a single process."},
             {DISPID_WinsockMaxDatagramSize, "WinsockMaxDatagramSize", VarType::I4, "Size in bytes of the largest UDP datagram that can be sent or received."},
             {DISPID_LocalHost, "LocalHost", VarType::BStr, "The name of the local host machine. When connected, the IP address of the interface through which the connection was made."},
             {DISPID_URL, "URL", VarType::BStr, "The URL to fetch."},
             {DISPID_URLScheme, "URLScheme", VarType::BStr, "The scheme for the URL as determined from the URL property."},
             {DISPID_URLServer, "URLServer", VarType::BStr, "The server for the URL as determined from the URL property."},
             {DISPID_URLPort, "URLPort", VarType::I4, "The port for the URL as determined from the URL property."},
             {DISPID_URLPath, "URLPath", VarType::BStr, "The path for the URL as determined from the URL property."},
             {DISPID_ProxyServer, "ProxyServer", VarType::BStr, "Name or IP address of a proxy server (optional)."},
             {DISPID_ProxyPort, "ProxyPort", VarType::I4, "Port for the proxy server (default 80)."},
             {DISPID_Action, "Action", VarType::I4, "An action code for the control."},
             {DISPID_PostData, "PostData", VarType::BStr, "The data to post with the URL if the POST method is used."},
             {DISPID_AttachedFile, "AttachedFile", VarType::BStr, "A file whose contents to append to PostData if the POST method is used."},
             {DISPID_ContentType, "ContentType", VarType::BStr, "Content type for posted data (ContentLength determined from PostData)."},
             {DISPID_User, "User", VarType::BStr, "A user name if Basic authentication is to be used."},
             {DISPID_Password, "Password", VarType::BStr, "A password if Basic authentication is to be used."},
             {DISPID_Authorization, "Authorization", VarType::BStr, "The Authorization string to be sent to the server."},
             {DISPID_Accept, "Accept", VarType::BStr, "A list of acceptable MIME types for the request."},
             {DISPID_From, "From", VarType::BStr, "The email address of the agent (optional)."},
             {DISPID_UserAgent, "UserAgent", VarType::BStr, "Information about the user agent (browser)."},
             {DISPID_IfModifiedSince, "IfModifiedSince", VarType::BStr, "A date determining the maximum age of the desired document."},
             {DISPID_Referer, "Referer", VarType::BStr, "Referer URL/document (optional)."},
             {DISPID_Pragma, "Pragma", VarType::BStr, "A browser/server specific header line (optional)."},
             {DISPID_OtherHeaders, "OtherHeaders", VarType::BStr, "Other headers as determined by the user (optional)."},
             {DISPID_StatusLine, "StatusLine", VarType::BStr, "The first line of the last server response."},
             {DISPID_HTTPVersion, "HTTPVersion", VarType::BStr, "The version of HTTP used (default is HTTP/1.0)."},
             {DISPID_LocalFile, "LocalFile", VarType::BStr, "The path to a local file for downloading.  If the file exists, it is overwritten. (optional)"},
             {DISPID_SocketHandle, "SocketHandle", VarType::I4, "The handle of the main socket used by the control."},
         }},
        {DIID_DHTTPEvents,
         "DHTTPEvents",
         "Event interface for HTTP Control",
         {
             {DISPID_Error, "Error", VarType::Empty, "Information about error conditions during data reception/delivery.",
              {{VarType::I2, "ErrorCode"}, {VarType::BStr, "Description"}}},
             {DISPID_Connected, "Connected", VarType::Empty, "Fired immediately after a connection completes (or fails to complete).",
              {{VarType::I2, "StatusCode"}, {VarType::BStr, "Description"}}},
             {DISPID_Disconnected, "Disconnected", VarType::Empty, "Fired when a connection is closed.",
              {{VarType::I2, "StatusCode"}, {VarType::BStr, "Description"}}},
             {DISPID_Header, "Header", VarType::Empty, "Fired every time a header line comes in.",
              {{VarType::BStr, "Field"}, {VarType::BStr, "Value"}}},
             {DISPID_StartTransfer, "StartTransfer", VarType::Empty, "Fired when a document starts transferring (after the headers)."},
             {DISPID_Transfer, "Transfer", VarType::Empty, "Fired while a document transfers (delivers document).",
              {{VarType::I4, "BytesTransferred"}, {VarType::BStr, "Text"}}},
             {DISPID_EndTransfer, "EndTransfer", VarType::Empty, "Fired when a document finishes transferring."},
         }},
        "TAction",
        {
            {0, "a_Idle", "Idle"},
            {1, "a_GetDocument", "Get Document (GET)"},
            {2, "a_PostData", "Post Data (POST)"},
            {3, "a_GetHeader", "Get Header (HEAD)"},
            {4, "a_ResetHeaders", "Reset Headers"},
            {5, "a_PutData", "Put Data (PUT)"},
        },
    };
    return library;
}

const com::InterfaceDesc &DispatchDescription(const ObjectEntry &)
{
    return HttpTypeLibrary().dispatch;
}

const com::ClassDesc &ClassDescription(const ObjectEntry &)
{
    static const com::ClassDesc http{
        CLSID_HTTP,
        HttpTypeLibrary().coclassName,
        HttpTypeLibrary().coclassHelp,
        {{&HttpTypeLibrary().dispatch, com::IMPLTYPEFLAG_FDEFAULT},
         {&HttpTypeLibrary().events, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}},
    };
    return http;
}

namespace {
QString folderOf(const std::string &modulePath)
{
    return QFileInfo(QString::fromStdString(modulePath)).absolutePath();
}
QString libraryKey()
{
    return QStringLiteral("TypeLib/") + QString::fromStdString(com::guidText(LIBID_HTTPLib));
}
} // namespace

com::HRESULT RegisterTypeLibrary(const std::string &modulePath)
{
    const TypeLibrary &lib = HttpTypeLibrary();
    const QString folder = folderOf(modulePath);
    const QString version = libraryKey() + QStringLiteral("/%1.%2").arg(lib.major).arg(lib.minor);
    // No help folder: the library's help file sits beside it.
    if (!setRegistryDefault(folder, version, QString::fromLatin1(lib.help)) ||
        !setRegistryDefault(folder, version + QStringLiteral("/0/linux"), QString::fromStdString(modulePath)) ||
        !setRegistryDefault(folder, version + QStringLiteral("/FLAGS"), QStringLiteral("0")))
        return com::hr(0x80029C4A); // TYPE_E_REGISTRYACCESS
    return com::S_OK;
}

void UnregisterTypeLibrary(const std::string &modulePath)
{
    deleteRegistryTree(folderOf(modulePath), libraryKey());
}

} // namespace morvel::webpull
