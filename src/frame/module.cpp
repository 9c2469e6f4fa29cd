/*
 * Gives the library one shared module object, constructed on first use.
 */
#include "frame/module.h"

namespace mivora::frame {

Module& Module::Instance() {
  static Module module;
  return module;
}

}  // namespace mivora::frame
