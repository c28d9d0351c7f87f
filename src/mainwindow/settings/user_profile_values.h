// The user profile dialog's values: the five SMTP profiles and five POP3
// accounts as the dialog's controls hold them, taken from and stored into
// the shared state with the dialog's trims and bounds.
#pragma once

#include "shared_state.h"

#include <array>

namespace morvel {

struct SmtpControls {
    QString realEmail, realName, server, nickname, custom;
    bool operator==(const SmtpControls &) const = default;
};

struct PopControls {
    QString server, user, password;
    int active = 0, check = 0, remove = 0; // check-box values
    QString minutes;
    bool operator==(const PopControls &) const = default;
};

struct UserProfileControls {
    int smtpTab = 0; // the tab of tabSMTP, ActiveSMTP
    std::array<SmtpControls, 5> smtp;
    std::array<PopControls, 5> pop;
    bool operator==(const UserProfileControls &) const = default;
};

// "User Profile [" and the profile path in lower case "]".
QString userProfileCaption(const QString &userDataPath);
UserProfileControls userProfileControls(const SharedState &s);
// Stores every field, sets UserDataChanged; the caller has checked that no
// retrieval runs.
void storeUserProfile(const UserProfileControls &c, SharedState &s);

// A check box's value as the number text of the shared string arrays (" 1").
QString checkText(int value);
// What a stored check value shows: 0 clear, 1 checked, 2 greyed; any other
// number shows checked.
int checkValueOf(const QString &stored);

} // namespace morvel
