/*
 * Layer() reaches the object layer through the view the context supplies.
 */
#include "digitize/Tool.h"

#include "imaging/ImageView.h"

TVectorLayer& TToolContext::Layer() {
  return View().Layer();
}
