// The signals an interface sends: the interrupt is ignored for the whole run (xboard sends it
// to interrupt engines that want it, and this one does not), and the termination signal ends
// the process at once with status 0, also in the middle of a search. Owns nothing.
#pragma once

// Called once at start-up, before anything else.
void PrepareSignals();
