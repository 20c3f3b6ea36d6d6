/*
 * Turns the caller's options into requests on the host, and keeps the lease's text for the closing
 * message.
 */
#include "cli/commands/caller_end.h"

CallerEnd::CallerEnd(const GivenOptions& given)
    : exitOnEof(given.has("--exit-on-eof")),
      leaseMs(given.duration("--lease")),
      leaseText(given.value("--lease") ? *given.value("--lease") : "") {}

void CallerEnd::follow(CommandHost& host, bool inputDropped) const {
  // With neither option given, the input is left alone.
  if (inputDropped && (exitOnEof || leaseMs)) host.dropInput();
  if (exitOnEof) host.stopAtEndOfInput();
  if (leaseMs) host.leaseInput(*leaseMs);
}

std::string CallerEnd::leaseEnded(const char* what) const {
  return "nothing came for " + leaseText + "; the " + what + " ended";
}
