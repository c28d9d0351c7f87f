// Benchmark of the HTTP control: a small driver creates the control by its
// class id, as the statistics window does, and fetches a 30 KB page from a
// private nginx on 127.0.0.1 N times; curl then fetches the same page N
// times (HTTP/1.0, a connection each) in one run. Both times are printed.
#include "com_registry.h"
#include "container.h"
#include "http_peers.h"
#include "webpull_ids.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace morvel;
using namespace morvel::com;

namespace {

HRESULT put(IDispatch *control, const std::u16string &name, const Variant &value)
{
    DISPID id = 0;
    HRESULT h = control->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id);
    if (Failed(h))
        return h;
    DispParams params{{value}};
    ExcepInfo excep;
    h = control->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, params, nullptr, &excep, nullptr);
    if (Failed(h))
        std::fprintf(stderr, "%s\n", toUtf8(excep.description).c_str());
    return h;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    QByteArray page;
    for (int i = 0; page.size() < 30000; ++i)
        page += "line " + QByteArray::number(i) + " of the remailer list\n";
    page.resize(30000);
    test::NginxServer nginx;
    if (!nginx.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(nginx.error()));
        return 1;
    }
    nginx.serve(QStringLiteral("page.txt"), page);
    const std::string url = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/page.txt";

    // A program folder of its own: the control library and the socket
    // library beside the registry file.
    QTemporaryDir programDir;
    for (const char *name : {"libwebpull.so", "WSOCK32.DLL"})
        QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/") + QLatin1String(name), programDir.filePath(QLatin1String(name)));
    CoSetRegistryFolder(programDir.path().toStdString());
    CoRegisterServer(programDir.filePath(QStringLiteral("libwebpull.so")).toStdString());
    ComPtr<IDispatch> control;
    if (Failed(CoCreateInstance(webpull::CLSID_HTTP, nullptr, IID_IDispatch, control.putVoid()))) {
        std::fprintf(stderr, "the control could not be created\n");
        return 1;
    }
    std::size_t received = 0;
    ComPtr<IConnectionPointContainer> points;
    ComPtr<IConnectionPoint> point;
    ComPtr<IEventSink> sink;
    std::uint32_t cookie = 0;
    queryInterface(control.get(), IID_IConnectionPointContainer, points);
    points->FindConnectionPoint(webpull::DIID_DHTTPEvents, point.put());
    CreateEventSink(webpull::DIID_DHTTPEvents, [&](DISPID id, const std::vector<Variant> &args) {
        if (id == webpull::DISPID_Transfer)
            received += std::get<std::u16string>(args[1]).size();
    }, sink.put());
    point->Advise(sink.get(), &cookie);
    put(control.get(), u"WinsockLoaded", true);
    put(control.get(), u"URL", toWide(url));

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        if (Failed(put(control.get(), u"Action", std::int32_t(1))))
            return 1;
    }
    const double controlMs = double(timer.nsecsElapsed()) / 1e6;
    if (received != std::size_t(count) * std::size_t(page.size())) {
        std::fprintf(stderr, "received %zu bytes, expected %lld\n", received, (long long)count * page.size());
        return 1;
    }
    point->Unadvise(cookie);

    QStringList args{QStringLiteral("--http1.0"), QStringLiteral("-s")};
    for (int i = 0; i < count; ++i)
        args << QStringLiteral("-o") << QStringLiteral("/dev/null") << QString::fromStdString(url);
    QProcess curl;
    timer.restart();
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(-1);
    const double curlMs = double(timer.nsecsElapsed()) / 1e6;
    if (curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed\n");
        return 1;
    }
    std::printf("%d fetches of a 30 KB page from nginx on 127.0.0.1\n", count);
    std::printf("  HTTP control: %8.1f ms (%.2f ms each)\n", controlMs, controlMs / count);
    std::printf("  curl:         %8.1f ms (%.2f ms each)\n", curlMs, curlMs / count);
    return 0;
}
