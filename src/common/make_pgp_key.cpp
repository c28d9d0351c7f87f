/*
 * Builds the one DOS session request for PGP's interactive key generation and runs it. A failed
 * start is the only outcome reported here; cancelled, aborted and finished runs go back to the
 * caller silently.
 */
#include "make_pgp_key.h"

#include "dialogs.h"
#include "shared_state.h"

namespace morvel {

DOSSessionRequest makePGPKeyRequest()
{
    DOSSessionRequest request;
    request.pif = WindowedPif;
    request.mode = u'P';
    // The PGP command setting with " -kg" appended.
    request.command = shared().Settings[SetPGPCommand] + QStringLiteral(" -kg");
    request.task = QStringLiteral("PGP: Creating Key");
    request.busyTitle = QStringLiteral("Make PGP Key");
    return request;
}

DOSSessionOutcome MakePGPKey()
{
    // The runner frees the lock on every way out, a failed start included.
    const DOSSessionOutcome outcome = RunDOSSession(makePGPKeyRequest());
    // Only a failed start is reported; cancelled or aborted runs come back to the caller without a
    // message.
    if (outcome == DOSSessionOutcome::StartFailed)
        MsgBox(QStringLiteral("An error occurred while creating PGP key."), vbCritical,
               QStringLiteral("Make PGP Key Error"));
    return outcome;
}

} // namespace morvel
