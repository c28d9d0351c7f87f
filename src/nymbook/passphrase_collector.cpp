/*
 * Pools one random value per accepted keystroke and turns 22 pooled values into a passphrase by
 * indexing a 64-character alphabet. The clock and source are injected; the default constructor
 * uses the time of day and the system generator, whose upper bound 65 is exclusive.
 */
#include "passphrase_collector.h"

#include "clock.h"
#include "shared_state.h"

#include <QRandomGenerator>

namespace morvel {

PassphraseCollector::PassphraseCollector(Clock clock, Source source)
    : clock_(std::move(clock)), source_(std::move(source))
{
}

PassphraseCollector::PassphraseCollector()
    : PassphraseCollector(
          [] {
              const QTime t = now().time();
              return t.msecsSinceStartOfDay() / 1000.0;
          },
          [] { return int(QRandomGenerator::system()->bounded(quint32(1), quint32(65))); })
{
}

bool PassphraseCollector::offer(int code)
{
    const float t = float(clock_());
    // A repeated key, a full pool or an unmoved clock rejects the keystroke; only a full pool also
    // turns key preview off.
    if (code == LastKeyCode || RandomCount >= RandomPoolSize || t == LastKeyTime) {
        if (RandomCount >= RandomPoolSize)
            KeyPreview = false;
        return false;
    }
    LastKeyTime = t;
    RandomPool[RandomCount] = quint8(source_());
    LastKeyCode = code;
    ++RandomCount;
    return true;
}

QString PassphraseCollector::MakeRandomPhrase()
{
    QString phrase;
    if (RandomCount >= PhraseLength) {
        for (int k = 0; k < PhraseLength; ++k)
            phrase += PassphraseAlphabet.at(RandomPool[k] - 1);
        // With 30 pooled, the phrase uses values 0 to 21, values 22 to 29 move to 0 to 7 and the
        // count becomes 8.
        for (int k = PhraseLength; k < RandomPoolSize; ++k)
            RandomPool[k - PhraseLength] = RandomPool[k];
        RandomCount -= PhraseLength;
    }
    KeyPreview = true;
    return phrase;
}

QString PassphraseCollector::prompt() const
{
    return QStringLiteral("Please enter %1 random keystrokes.  (Click here to abort)").arg(PhraseLength - RandomCount);
}

QString replaceEncryptKey(const QString &line, const QString &phrase)
{
    const qsizetype q = line.indexOf(EncryptKeyOption);
    if (q < 0)
        return line;
    // The old value ends at the next OptionSeparator, kept with the rest; with none, everything
    // after the option is replaced.
    const qsizetype next = line.indexOf(OptionSeparator, q + 1);
    return line.left(q) + EncryptKeyOption + phrase + (next < 0 ? QString() : line.mid(next));
}

} // namespace morvel
