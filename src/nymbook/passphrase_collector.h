// The random passphrase collector of a nym book window: a pool of up to 176
// values (1 to 64), one for each keystroke it counts, from which a
// passphrase takes 22. A keystroke is counted when it differs from the last
// counted one and the clock moved on since; the counted value itself comes
// from the operating system's random source, so the phrase is not guessable
// from the typing.
#pragma once

#include "passphrase_sets.h"

#include <QString>
#include <array>
#include <functional>

namespace morvel {

inline const QString PassphraseAlphabet =
    QStringLiteral("jcDEqTGCXJMbgvr7H6OapPu9xUoV83de1Azf4LYFsKBklit+S5nmWIywZ2h/R0NQ");
constexpr int RandomPoolSize = 176;
constexpr int PhraseLength = 22;

class PassphraseCollector {
public:
    enum Mode : int { Idle = 0, ForPassBox = 1, Waiting = 2, Enough = 3 };
    // The clock (seconds since midnight) and the random source (1 to 64).
    using Clock = std::function<double()>;
    using Source = std::function<int()>;

    PassphraseCollector(Clock clock, Source source);
    // Defaults: the platform clock and QRandomGenerator::system().
    PassphraseCollector();

    // What the window's Load sets: an empty count.
    void load() { RandomCount = 0; }

    // Offers a keystroke with character code; true when it was pooled.
    bool offer(int code);
    // 22 pooled values as a phrase, or empty when there are fewer.
    QString MakeRandomPhrase();
    bool enough() const { return RandomCount >= PhraseLength; }
    bool full() const { return RandomCount >= RandomPoolSize; }
    // "Please enter N random keystrokes.  (Click here to abort)"
    QString prompt() const;

    std::array<quint8, RandomPoolSize> RandomPool{};
    int RandomCount = 0;
    float LastKeyTime = 0;
    int LastKeyCode = 0;
    int CollectMode = Idle;
    // Key preview: on until a keystroke meets a full pool.
    bool KeyPreview = true;

private:
    Clock clock_;
    Source source_;
};

// The chain line with the value of its first Encrypt-Key option replaced by
// phrase (EncryptKeyOption matched in its letter case); the other options
// keep their places. A line without the option
// comes back unchanged.
QString replaceEncryptKey(const QString &line, const QString &phrase);

} // namespace morvel
