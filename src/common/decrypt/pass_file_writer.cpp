// Writer of the PassFile.
#include "pass_file_writer.h"

#include "text_file.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QRegularExpression>

namespace morvel {

namespace {

// Cuts at the first CR or LF: "a\r\nb" gives "a".
QString oneLine(const QString &value)
{
    const qsizetype cut = value.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return cut < 0 ? value : value.left(cut);
}

} // namespace

QByteArray passFileBytes(const SharedState &s, bool diagnostic)
{
    const auto &t = s.RetText;
    const auto &c = s.RetCheck;
    const auto number = [](int v) { return vbFileNumber(v); };
    // setting("PGP", "x") gives "---PGP=x", and the value's first line only.
    const auto setting = [](const char *name, const QString &value) {
        return QStringLiteral("---") + QLatin1String(name) + u'=' + oneLine(value);
    };

    CrLfWriter out;
    out.line(QStringLiteral("# Morvel PassFile"))
        .line(QStringLiteral("# If this file remains after program termination, it should be deleted or wiped"))
        .line()
        .line(QStringLiteral("---versn=2.1"))
        .line(setting("WorkPath", t[5]))
        .line(setting("AttachPath", t[2]))
        .line(setting("DelWith", c[18] == 1 ? s.Settings[SetWipeCommand] : QStringLiteral("del")))
        .line(setting("WipeWith", s.Settings[SetWipeCommand]))
        .line(setting("PGP", t[6]))
        .line(setting("DSS/DH", number(c[19])))
        .line(QStringLiteral("---WipeINI=1"))
        .line(setting("KeepMail", number(s.DecryptSource == 0 ? 0 : 1 - c[15])))
        .line(setting("Overwrite", number(c[16])))
        .line(setting("UnixOut", number(c[17])));
    // A mail-file list writes an empty InputFile; its files go in the InputList below.
    switch (s.DecryptSource) {
    case 0:
        out.line(setting("InputFile", t[5] + QStringLiteral("/DEC_MSG.1")));
        break;
    case 2:
        out.line(setting("InputFile", t[3]));
        break;
    default:
        out.line(setting("InputFile", {}));
        break;
    }
    // Target 0 writes to the work folder's DEC_MSG.tmp, the file takeSessionOutput reads; the
    // other targets take RetText[4].
    out.line(setting("OutputFile", s.DecryptTarget == 0 ? t[5] + QStringLiteral("/DEC_MSG.tmp") : t[4]))
        .line(setting("MinRun", number(diagnostic ? 0 : c[4])))
        .line(setting("SmartScan", number(c[5])))
        .line(setting("PromptConv", number(c[6])))
        .line(setting("PromptKey", number(c[7])))
        .line(setting("SaveBinary", number(c[10])))
        .line(setting("MIME", number(c[11])))
        .line(setting("UUE", number(c[12])))
        .line(setting("FixedSize", number(c[13])))
        .line(setting("FixedSizeInfo", number(c[14])))
        .line(setting("FixedSizePath", t[1] + QStringLiteral("/Fixed")));
    // Only targets 1 and 4 name an OutputPath, the folder StartDecryptSession resolved.
    if (s.DecryptTarget == 1 || s.DecryptTarget == 4)
        out.line(setting("OutputPath", StripSlash(s.DecryptFolder)));
    if (diagnostic)
        out.line(QStringLiteral("---Diag=1"));
    out.line();

    if (s.DecryptSource == 1) {
        // The count line comes first, then the names; the loop stops at the shorter of the count
        // and the list.
        out.line(QStringLiteral("---InputList")).line(number(s.DecryptOutputCount));
        for (int i = 0; i < s.DecryptOutputCount && i < s.DecryptOutput.size(); ++i)
            out.line(oneLine(s.DecryptOutput.at(i)));
        out.line();
    }

    // Nym rows are read until the first one with an empty column 0; rows after it are left out.
    for (std::size_t n = 0; n < s.NymTable.size() && !s.NymTable[n][0].isEmpty(); ++n) {
        const auto &nym = s.NymTable[n];
        out.line(QStringLiteral("# ") + oneLine(nym[0]));
        // A "0x" user id becomes a KeyID without its prefix, the same rule as decIniKeyId.
        if (nym[2].left(2).toLower() == QLatin1String("0x"))
            out.line(setting("KeyID", nym[2].mid(2)));
        if (!nym[1].isEmpty())
            out.line(setting("KeyPass", nym[1]));
        // Column 0 of NymConvPass is the current block set and column 1 the prior one; the set's
        // text is not cut to one line, so it can span lines up to "---endblock".
        for (int j = 0; j < 2; ++j) {
            const QString &set = s.NymConvPass[n][j];
            if (set.isEmpty())
                continue;
            out.line(j == 0 ? QStringLiteral("---block") : QStringLiteral("---prior"))
                .line(set)
                .line(QStringLiteral("---endblock"));
        }
        out.line();
    }
    return out.bytes();
}

} // namespace morvel
