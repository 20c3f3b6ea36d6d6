/*
 * Readies the device before the action and hands a refusal back unchanged, so the action's code
 * runs only after preparation has succeeded.
 */
#include "cli/framework/dispatcher.h"

Outcome dispatch(const CliCommand& command, const Surroundings& surroundings) {
  const Action& action = *command.action;
  Outcome prepared = surroundings.device.prepare(command.device, action.use, action.needs,
                                                 command.operands.family);
  if (prepared.status != EXIT_DONE) return prepared;
  // Null when no board has been chosen.
  if (const ListedDevice* board = surroundings.device.chosen()) {
    surroundings.renderer.namePins(pinFamilyOf(board->chip()));
  }
  CommandContext context{surroundings, command};
  return action.run(context);
}
