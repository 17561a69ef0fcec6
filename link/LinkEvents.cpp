#include "link/LinkEvents.h"

LinkEvents& TheLinkEvents() {
  static LinkEvents* events = new LinkEvents;  // lives as long as the program
  return *events;
}
