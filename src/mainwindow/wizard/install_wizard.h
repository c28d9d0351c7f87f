// The two install wizards of the Tools menu: PGP and Mixmaster. Each checks
// that the program is in the folder the user names, edits the program's
// own Autoexec.BAT (which every launcher start reads) and, for PGP, PGP's
// config.txt, and updates the settings. Boxes only, no window of its own.
#pragma once

namespace morvel {

void RunPgpWizard();
void RunMixmasterWizard();

} // namespace morvel
