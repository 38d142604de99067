// Until the enhancement dialog itself is in: the dialog is never accepted.
#include "imaging/EnhanceDialog.h"

std::optional<TEnhanceResult> ExecuteEnhanceDialog(QWidget*, const TIEBitmap&, TEnhancePage) {
  return std::nullopt;
}
