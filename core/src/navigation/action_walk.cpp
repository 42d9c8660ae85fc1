/*
 * Walks /Next chains with an explicit stack, keeping the met set and the count on the object, so
 * one ActionWalk shares a single bound and skips repeats across all calls to actions().
 */
#include "navigation/action_walk.h"

#include "navigation/walk_limits.h"

namespace folvane::navigation {

std::vector<QPDFObjectHandle> ActionWalk::actions(QPDFObjectHandle start) {
  std::vector<QPDFObjectHandle> found;
  std::vector<QPDFObjectHandle> todo{start};
  while (!todo.empty()) {
    QPDFObjectHandle action = todo.back();
    todo.pop_back();
    if (action.isArray()) {
      // Taken from the back: pushed last first to keep their order.
      const std::vector<QPDFObjectHandle> list = action.getArrayAsVector();
      for (auto it = list.rbegin(); it != list.rend(); ++it) todo.push_back(*it);
      continue;
    }
    if (!action.isDictionary()) continue;
    // Direct objects have no number to remember, so only the count below bounds them.
    if (action.isIndirect() && !met_.insert(action.getObjGen()).second) continue;
    if (++count_ > kMaxActions) {
      throw StructureTooLarge("een koppeling of bladwijzer start meer dan " + dutch_count(kMaxActions) + " acties");
    }
    found.push_back(action);
    todo.push_back(action.getKey("/Next"));
  }
  return found;
}

}  // namespace folvane::navigation
