// Fuzzes the reading of a message file for display: any bytes to the
// envelope, the decryptor's line, the header block and the body.
#include "fuzz_support.h"
#include "message_display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const MessageDisplay m = readMessageDisplay(bytes);
    if (!m.HeaderText.startsWith(QStringLiteral("\r\n")) || !m.ShortHeader.endsWith(QStringLiteral("\r\n")))
        __builtin_trap();
    if (m.decryptorLine.isEmpty() && (m.ConvDecryptNumber != -1 || !m.ReplyBlockName.isEmpty()))
        __builtin_trap();
    // Without quoting to take off, the body is the file's tail unchanged.
    if (m.utf8 && !bytes.contains('>') && !QString::fromUtf8(bytes).endsWith(m.Body))
        __builtin_trap();
    // The shown text splits back into a header part and the body.
    const QString shown = shownMessageText(m, true);
    const ShownTextParts parts = splitShownText(shown);
    if (parts.found && !shown.endsWith(parts.body))
        __builtin_trap();
    (void)shownMessageText(m, false);
    return 0;
}
