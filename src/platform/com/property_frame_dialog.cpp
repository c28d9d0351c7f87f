// The framework's own property frame: a small modal dialog that lists the
// properties of the objects through their dispatch interface, owned by the
// active window. Values are shown, not edited; secrets are masked.
#include "property_frame_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace morvel::com {

namespace {

bool isCredentialHeader(QStringView name)
{
    return name.compare(u"Authorization", Qt::CaseInsensitive) == 0
           || name.compare(u"Proxy-Authorization", Qt::CaseInsensitive) == 0;
}

// A password, or a header that carries one, is never shown in the clear.
bool isSecretProperty(const QString &name)
{
    return name.contains(u"password", Qt::CaseInsensitive) || isCredentialHeader(name);
}

// Header lines (as in the extra headers of a request) with the values of
// credential headers masked.
QString withCredentialsMasked(const QString &headers)
{
    QStringList lines = headers.split(u'\n');
    for (QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && isCredentialHeader(QStringView(line).left(colon).trimmed()))
            line = line.left(colon + 1) + QStringLiteral(" ********") + (line.endsWith(u'\r') ? QStringLiteral("\r") : QString());
    }
    return lines.join(u'\n');
}

QString valueText(const Variant &value)
{
    Variant text;
    if (Failed(changeType(value, VarType::BStr, text)))
        return {};
    return QString::fromStdU16String(std::get<std::u16string>(text));
}

void addProperties(QTableWidget &table, IUnknown *object, LCID locale)
{
    ComPtr<IDispatch> dispatch;
    ComPtr<ITypeInfo> info;
    if (Failed(queryInterface(object, IID_IDispatch, dispatch)) || Failed(dispatch->GetTypeInfo(0, locale, info.put()))
        || !info)
        return;
    for (const MemberDesc &member : info->Describe().members) {
        const QString name = QString::fromLatin1(member.name);
        DispParams none;
        Variant value;
        ExcepInfo excep;
        unsigned argErr = 0;
        QString text;
        if (Succeeded(dispatch->Invoke(member.id, GUID_NULL, locale, DISPATCH_PROPERTYGET, none, &value, &excep, &argErr)))
            text = valueText(value);
        if (isSecretProperty(name) && !text.isEmpty())
            text = QString(8, u'*');
        else
            text = withCredentialsMasked(text);
        const int row = table.rowCount();
        table.insertRow(row);
        table.setItem(row, 0, new QTableWidgetItem(name));
        table.setItem(row, 1, new QTableWidgetItem(text));
    }
}

} // namespace

HRESULT ShowPropertyDialog(const PropertyFrameRequest &request)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return request.pages.empty() ? S_OK : E_NOTIMPL; // no windows in this process
    QWidget *owner = QApplication::activeWindow();
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("PropertyFrame"));
    dialog.setWindowTitle(QString::fromStdU16String(request.caption));
    auto *table = new QTableWidget(0, 2, &dialog);
    table->setObjectName(QStringLiteral("Properties"));
    table->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (IUnknown *object : request.objects)
        addProperties(*table, object, request.locale);
    table->resizeColumnToContents(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    // Half the screen's width and height.
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        dialog.resize(screen->availableGeometry().size() / 2);
    dialog.exec();
    return S_OK;
}

} // namespace morvel::com
