#pragma once

// Installs into the boot component the order in which managers are initialised and ticked.
void InstallBootOrder();
