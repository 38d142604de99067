// The main window's outline commands.

#include <QAction>

#include "model/Text.h"
#include "outline/core/OutlineExport.h"
#include "platform/Dialogs.h"
#include "windows/Lmklst.h"
#include "workspace/BusyScope.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"

void TMorvexF::SavejustoutlinesMenuClick() {
  if (FBusy) return;
  StoreBackBeforeSave();
  TFileDialogOptions o;
  o.Title = "Save just outlines";
  o.InitialDir = Directory;
  // Never the data file's own name: an outline export must not replace the data.
  o.FileName = SaveFileName.substr(0, SaveFileName.size() - ExtractFileExt(SaveFileName).size());
  o.Filter = "MXT files (*.MXT)|*.MXT|MATLAB files (*.M)|*.M|TXT files (*.TXT)|*.TXT";
  o.OverwritePrompt = true;
  const std::optional<std::string> chosen = Dialogs().SaveFile(o);
  if (!chosen) return;
  // The data file's name and folder stay those of the data: the next Save writes the data
  // there, not over the outline export.
  const std::string target = *chosen;
  if (!DataList) DataList = std::make_unique<TdataList>();
  {
    // The listing lets window events run while it takes many lines.
    TBusyScope busy(*this, "Saving " + ExtractFileName(target) + " ...", [] { return 0; });
    SaveJustOutlines(target, *DataList, [](const std::string& line) {
      if (lmkLstF) lmkLstF->add(line);
    });
  }
}
