// New data sets from images, landmark prediction and the review of predicted landmarks.

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "imaging/ImageFiles.h"
#include "model/Errors.h"
#include "model/Text.h"
#include "platform/Dialogs.h"
#include "predict/ImageList.h"
#include "predict/PredictData.h"
#include "predict/ReviewState.h"
#include "workspace/Lmkglob.h"
#include "workspace/Morvexu2.h"
#include "workspace/PredictDialog.h"

namespace fs = std::filesystem;

// Trains a landmark model and predicts landmarks on a background thread, then carries the results
// back to the main window. Start copies the data list into a shared TJob and runs TJob::Run on a
// new thread. A 100 ms timer polls the job's atomic progress and its lock-guarded stage text. Once
// Done is set, Finish hands Results to ApplyPredictedLandmarks, which marks the changed specimens
// as unreviewed. Finished threads are joined at the next Start or when the application quits. The
// file also keeps review marks beside the data file and builds new data sets from images.
struct TPredictDialogF::TJob {
  // The worker reads only this copy, so edits in the main window during a run never touch the data
  // the thread is reading.
  std::unique_ptr<TdataList> Copy;
  std::string Folder, ModelFile;
  // Indexes here are 0-based, for example CurrentSpecimen - 1.
  std::vector<int> Which;
  bool Overwrite = false;
  std::atomic<bool> Cancel{false};
  std::atomic<bool> Done{false};
  // Ranges from 0 to 1000, the range set on the progress bar.
  std::atomic<int> Permille{0};
  std::mutex Lock;
  std::string Stage;  // under Lock
  // Set by the worker before Done.
  std::vector<TPredictionResult> Results;
  std::string Error;
  bool Cancelled = false;
  // A message that does not stop the run, such as a model that could not be saved; Finish shows it
  // together with the missed specimens.
  std::string Note;

  void Run() {
    TPredictControl c;
    c.Cancel = &Cancel;
    c.InChildProcess = true;
    // These map each stage's fraction onto the whole bar. When no stored model is used, training
    // fills 0 to 0.85 and prediction fills 0.85 to 1. For example, prediction at f = 0.5 gives
    // 1000 * (0.85 + 0.15 * 0.5) = 925. With a stored model, from = 0 and span = 1.
    double from = 0, span = 1;
    // The lambda captures from and span by reference, so the values changed after training apply
    // to the calls that prediction makes later.
    c.Progress = [&](double f, const std::string& stage) {
      // Permille is atomic and needs no lock; only the Stage string is guarded, because Poll
      // copies it on the window's thread.
      Permille = int(1000 * (from + span * f));
      std::lock_guard<std::mutex> g(Lock);
      Stage = stage;
    };
    try {
      const int nLM = TrainingLandmarkCount(*Copy);
      // A stored model whose training hash differs from this one was trained on other data, so it
      // is dropped and a new model is trained.
      const std::string hash = TrainingHashOf(*Copy, TrainableSpecimens(*Copy, nLM));
      TLandmarkModel model;
      std::error_code ec;
      // The error_code overload does not throw; if the check fails, the model file counts as
      // absent.
      if (!ModelFile.empty() && fs::exists(ModelFile, ec)) {
        try {
          model = TLandmarkModel::Load(ModelFile);
        } catch (const ElmkException& e) {
          throw ElmkException(std::string(e.what()) + "\nRemove it to train a new model.");
        }
        if (nLM > 0) CheckModelFits(model, nLM, ModelFile);
        // Resetting the model to empty makes the branch below train a new one.
        if (model.TrainingHash() != hash) model = TLandmarkModel();
      }
      if (model.Empty()) {
        span = 0.85;
        model = TrainOnData(*Copy, Folder, TTrainOptions{}, c);
        // A failed save only sets Note; prediction still goes ahead with the model held in memory.
        if (!ModelFile.empty()) {
          try {
            model.Save(ModelFile);
          } catch (const EMorvexError& e) {
            Note = std::string("The model could not be kept: ") + e.what();
          }
        }
        from = 0.85;
        span = 0.15;
      }
      Results = PredictOnData(model, *Copy, Which, Folder, c);
    } catch (const EPredictCancelled&) {
      // A cancel sets Cancelled rather than Error, so Finish reports it without an error dialog.
      Cancelled = true;
    } catch (const std::exception& e) {
      Error = e.what();
    }
    // Done is stored after every result field is written, so a Poll that sees Done reads complete
    // Results, Error and Note.
    Done = true;
  }
};

namespace {
// Workers outlive a closed prediction window; the program waits for them when it quits
// (after asking them to stop) instead of ending under a running thread.
struct TWorker {
  // Both the worker and the dialog hold shares, so the job stays alive after the dialog lets go of
  // it.
  std::shared_ptr<TPredictDialogF::TJob> Job;
  std::thread Thread;
};
struct TWorkers {
  std::vector<TWorker> List;
  // Runs when the program ends. It asks each worker to stop and then waits for each one before the
  // vector of threads is destroyed.
  ~TWorkers() {
    for (TWorker& w : List) {
      w.Job->Cancel = true;
      if (w.Thread.joinable()) w.Thread.join();
    }
  }
};
std::vector<TWorker>& Workers() {
  static TWorkers w;
  return w.List;
}
// Declared here because Start calls it before its definition further down.
void JoinFinishedWorkers(bool all);
}  // namespace

TPredictDialogF::TPredictDialogF(TMorvexF& main) : QDialog(&main), FMain(main) {
  setWindowTitle("Predict landmarks");
  setObjectName("PredictDialog");
  setAccessibleName("Predict landmarks");
  auto* v = new QVBoxLayout(this);
  CountsLabel = new QLabel(this);
  CountsLabel->setObjectName("CountsLabel");
  CountsLabel->setAccessibleName("Specimens for training and prediction");
  CountsLabel->setWordWrap(true);
  v->addWidget(CountsLabel);
  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setAccessibleName("Progress");
  Progress->setRange(0, 1000);
  v->addWidget(Progress);
  StageLabel = new QLabel(this);
  StageLabel->setObjectName("StageLabel");
  StageLabel->setAccessibleName("What is being done");
  v->addWidget(StageLabel);
  auto* h = new QHBoxLayout;
  // A null handler connects no click. Exceptions of type EMorvexError from a handler are shown in
  // an error dialog and do not leave the Qt slot.
  auto button = [&](const char* name, const char* text, void (TPredictDialogF::*handler)()) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Drops the mnemonic marker: "Predict &current specimen" becomes "Predict current specimen".
    b->setAccessibleName(QString(text).remove('&'));
    if (handler)
      connect(b, &QPushButton::clicked, this, [this, handler] {
        try {
          (this->*handler)();
        } catch (const EMorvexError& e) {
          Dialogs().ShowError(e.what());
        }
      });
    h->addWidget(b);
    return b;
  };
  CurrentButton =
      button("CurrentButton", "Predict &current specimen", &TPredictDialogF::PredictCurrentClick);
  AllButton = button("AllButton", "Predict &every specimen without landmarks",
                     &TPredictDialogF::PredictAllClick);
  CancelButton = button("CancelButton", "Cancel", &TPredictDialogF::CancelClick);
  CloseButton = button("CloseButton", "Close", nullptr);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  v->addLayout(h);
  FTimer = new QTimer(this);
  FTimer->setInterval(100);
  connect(FTimer, &QTimer::timeout, this, &TPredictDialogF::Poll);
  SetRunning(false);
  RefreshCounts();
}

TPredictDialogF::~TPredictDialogF() {
  // The worker owns a share of its job and stops at its next check.
  if (FJob) FJob->Cancel = true;
}

void TPredictDialogF::RefreshCounts() {
  // A null DataList is treated as an empty list, so the label and buttons can be set before any
  // data exist.
  const TdataList empty;
  const TdataList& data = DataList ? *DataList : empty;
  const int nLMtrain = TrainingLandmarkCount(data);
  const int trainable = int(TrainableSpecimens(data, nLMtrain).size());
  const int without = int(SpecimensWithoutLandmarks(data).size());
  std::string text = std::to_string(trainable) + " specimen" + (trainable == 1 ? "" : "s") +
                     " with an image and all " + std::to_string(nLMtrain) +
                     " landmarks can train a model; " + std::to_string(without) + " specimen" +
                     (without == 1 ? " has" : "s have") + " no landmarks.";
  const int need = TLandmarkModel::MinTrainingSpecimens;
  if (trainable < need)
    text += "\nAt least " + std::to_string(need) + " are needed: digitize " +
            std::to_string(need - trainable) + " more.";
  CountsLabel->setText(QString::fromStdString(text));
  // Both prediction buttons need enough trainable specimens and no running job. CurrentSpecimen is
  // 1-based, so it must lie between 1 and Count.
  const bool can = trainable >= need && !Running();
  CurrentButton->setEnabled(can && CurrentSpecimen >= 1 && CurrentSpecimen <= data.Count());
  AllButton->setEnabled(can && without > 0);
}

void TPredictDialogF::SetRunning(bool on) {
  CancelButton->setEnabled(on);
  if (on) {
    CurrentButton->setEnabled(false);
    AllButton->setEnabled(false);
    Progress->setValue(0);
    FTimer->start();
  } else {
    FTimer->stop();
    RefreshCounts();
  }
}

void TPredictDialogF::PredictCurrentClick() {
  if (Running() || !DataList || CurrentSpecimen < 1 || CurrentSpecimen > DataList->Count()) return;
  // On-screen edits are stored into the list first, so the copy made in Start includes them.
  if (SpecimenChanged) FMain.PutSpecimen(CurrentSpecimen);
  const auto without = SpecimensWithoutLandmarks(*DataList);
  // SpecimensWithoutLandmarks gives 0-based indexes. If the current specimen is absent from that
  // list, it has landmarks, and it is overwritten only after the user agrees.
  const bool has = std::find(without.begin(), without.end(), CurrentSpecimen - 1) == without.end();
  if (has && !Dialogs().AskYesNo("Specimen " + std::to_string(CurrentSpecimen) +
                                 " has landmarks.\nReplace them with predicted ones?"))
    return;
  Start({CurrentSpecimen - 1}, has);
}

void TPredictDialogF::PredictAllClick() {
  if (Running() || !DataList) return;
  if (SpecimenChanged) FMain.PutSpecimen(CurrentSpecimen);
  const auto without = SpecimensWithoutLandmarks(*DataList);
  if (without.empty()) {
    Dialogs().ShowMessage("Every specimen has landmarks.");
    return;
  }
  Start(without, false);
}

void TPredictDialogF::Start(std::vector<int> which, bool overwrite) {
  auto job = std::make_shared<TJob>();
  DataList->CopyTo(job->Copy);
  job->Folder = StripTrailingBackslash(Directory);
  // The model is kept beside a data file that has been saved; a new set keeps none yet.
  if (!SaveFileName.empty() && !Directory.empty())
    job->ModelFile = ModelFileFor(Directory + SaveFileName);
  job->Which = std::move(which);
  job->Overwrite = overwrite;
  // FJob is set before SetRunning, because Running() reads FJob.
  FJob = job;
  FOutcome.clear();
  StageLabel->setText("Starting");
  SetRunning(true);
  // Joins threads left by earlier runs that have finished, so the list does not grow with each
  // run.
  JoinFinishedWorkers(false);
  // The static initializer runs once per program, so aboutToQuit is connected only once however
  // many jobs start.
  static const bool hooked = [] {
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { JoinFinishedWorkers(true); });
    return true;
  }();
  (void)hooked;
  // The lambda captures the shared pointer by value, so the job outlives a dialog that is
  // cancelled or closed.
  Workers().push_back({job, std::thread([job] { job->Run(); })});
}

namespace {
// With all set, each worker is told to cancel and is joined, which blocks until it reaches a
// cancel check. Otherwise only workers with Done set are joined. erase returns the next element.
void JoinFinishedWorkers(bool all) {
  auto& w = Workers();
  for (auto it = w.begin(); it != w.end();) {
    if (all) it->Job->Cancel = true;
    if (all || it->Job->Done) {
      it->Thread.join();
      it = w.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace

void TPredictDialogF::CancelClick() {
  if (!FJob) return;
  // The list is untouched until the end; the worker's share of the job goes with it.
  FJob->Cancel = true;
  // Once FJob is dropped, Poll no longer reaches this job, so its later results are never applied.
  // The thread is joined by JoinFinishedWorkers.
  FJob.reset();
  FOutcome = "Cancelled";
  StageLabel->setText("Cancelled");
  SetRunning(false);
}

void TPredictDialogF::Poll() {
  if (!FJob) return;
  Progress->setValue(FJob->Permille.load());
  {
    std::lock_guard<std::mutex> g(FJob->Lock);
    StageLabel->setText(QString::fromStdString(FJob->Stage));
  }
  if (FJob->Done) Finish();
}

void TPredictDialogF::Finish() {
  // FJob must be empty before SetRunning(false), whose RefreshCounts needs Running() to be false
  // to enable the buttons again.
  const std::shared_ptr<TJob> job = std::move(FJob);
  FJob.reset();
  SetRunning(false);
  if (job->Cancelled) {
    FOutcome = "Cancelled";
  } else if (!job->Error.empty()) {
    FOutcome = job->Error;
    Dialogs().ShowError(job->Error);
  } else {
    // n counts the specimens the main window actually changed, which can be fewer than Results
    // holds.
    const int n = FMain.ApplyPredictedLandmarks(job->Results, *job->Copy, job->Overwrite);
    std::string missed;
    for (const auto& r : job->Results)
      if (!r.Found) missed += r.Message + "\n";
    FOutcome = "Predicted " + std::to_string(n) + " specimen" + (n == 1 ? "" : "s");
    if (!job->Note.empty()) missed += job->Note + "\n";
    if (!missed.empty()) ShowWarning(TrimRight(missed));
    // The bar is set to full only after a run that succeeded.
    Progress->setValue(1000);
  }
  StageLabel->setText(QString::fromStdString(FOutcome));
  RefreshCounts();
}

void TMorvexF::PredictLandmarksMenuClick() {
  if (FBusy) return;
  // One dialog at a time. WA_DeleteOnClose deletes it when closed, and the destroyed signal clears
  // the pointer, so the next click builds a new dialog.
  if (!FPredictDialog) {
    FPredictDialog = new TPredictDialogF(*this);
    FPredictDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(FPredictDialog, &QObject::destroyed, this, [this] { FPredictDialog = nullptr; });
  }
  // The data may have changed while the dialog was hidden.
  FPredictDialog->RefreshCounts();
  FPredictDialog->show();
  FPredictDialog->raise();
}

int TMorvexF::ApplyPredictedLandmarks(const std::vector<TPredictionResult>& results,
                                      const TdataList& copy, bool overwrite) {
  if (!DataList) return 0;
  // Stores on-screen edits first, so the comparison and ApplyPredictions see the current
  // landmarks.
  if (SpecimenChanged) PutSpecimen(CurrentSpecimen);
  // The user may have worked on while the model trained: only specimens that still hold
  // the same image go, and without overwrite only those still without landmarks.
  std::vector<TPredictionResult> fit;
  // Index is checked against both lists because specimens may have been removed during the run. If
  // the copy held 10 and the list now holds 8, a result with Index 9 is skipped.
  for (const auto& r : results)
    if (r.Found && r.Index < DataList->Count() && r.Index < copy.Count() &&
        DataList->Items(r.Index)->ImageFn() == copy.Items(r.Index)->ImageFn())
      fit.push_back(r);
  const int n = ApplyPredictions(*DataList, fit, overwrite);
  if (n == 0) return 0;
  const auto without = SpecimensWithoutLandmarks(*DataList);
  // Only specimens that hold landmarks after the apply are marked. The marks are stored as
  // specimen pointers, so each mark follows its specimen.
  for (const auto& r : fit)
    if (std::find(without.begin(), without.end(), r.Index) == without.end())
      FUnreviewed.insert(DataList->Items(r.Index));
  DataChanged = true;
  // Reloads the specimen on screen so that predicted landmarks appear at once.
  if (CurrentSpecimen >= 1 && CurrentSpecimen <= DataList->Count()) LoadSpecimen(CurrentSpecimen);
  return n;
}

void TMorvexF::ShowReviewState() {
  // An edit on screen counts as the review; it is stored when the specimen is left.
  const bool marked = ActiveSpecimen && Unreviewed(ActiveSpecimen) && !SpecimenChanged;
  ReviewPanel->setText(marked ? "predicted, not reviewed" : "");
  AcceptPredictionMenu->setEnabled(marked);
}

void TMorvexF::AcceptPredictionMenuClick() {
  if (!ActiveSpecimen) return;
  FUnreviewed.erase(ActiveSpecimen);
  DataChanged = true;  // the marks beside the file change at the next save
  UpdateObjects();
}

void TMorvexF::SaveReviewMarks(const std::string& path) {
  if (!DataList) return;
  // Marks are saved by position in the list; LoadReviewMarks turns those positions back into
  // specimen pointers.
  std::set<int> marks;
  for (int k = 0; k < DataList->Count(); ++k)
    if (Unreviewed(DataList->Items(k))) marks.insert(k);
  try {
    SaveReviewState(path, *DataList, marks);
  } catch (const EMorvexError& e) {
    ShowWarning(std::string("The review marks could not be saved beside the data file:\n") +
                e.what());
  }
}

void TMorvexF::LoadReviewMarks(const std::string& path) {
  // Cleared even when there is no list, so marks from an earlier data set never carry over.
  FUnreviewed.clear();
  if (!DataList) return;
  for (int k : LoadReviewState(path, *DataList)) FUnreviewed.insert(DataList->Items(k));
}

void TMorvexF::RelativizeNewImageNames(const std::string& target) {
  if (!FImageNamesAbsolute || !DataList) return;
  // Cleared at once, so only the first save after a new set changes the names.
  FImageNamesAbsolute = false;
  // lexically_relative works on the text only. With a data file in /d/set and an image at
  // /d/set/img/a.jpg, the name becomes "img/a.jpg", which has a folder part and so turns the image
  // path option on.
  const fs::path folder = fs::absolute(fs::path(target)).parent_path();
  bool folders = false;
  for (int k = 0; k < DataList->Count(); ++k) {
    TSpecimen& s = *DataList->Items(k);
    const fs::path p(s.ImageFn());
    if (!p.is_absolute()) continue;
    s.SetImageFn(p.lexically_relative(folder).generic_string());
    folders = folders || HasDirectoryPart(s.ImageFn());
  }
  // Names with a folder part are written as they are only with the image path option.
  IncludeimagepathMenu->setChecked(folders);
}

void TMorvexF::NewFromImagesMenuClick() {
  if (FBusy) return;
  StoreBackAndOfferSave();
  TFileDialogOptions o;
  o.Title = "New data set from images";
  o.InitialDir = Directory;
  o.Filter = ImageFileFilter(true);
  const auto chosen = Dialogs().OpenFiles(o);
  if (chosen) NewDataSetFromImages(*chosen);
}

void TMorvexF::NewFromFolderMenuClick() {
  if (FBusy) return;
  StoreBackAndOfferSave();
  TFileDialogOptions o;
  o.Title = "New data set from a folder of images";
  o.InitialDir = Directory;
  const auto chosen = Dialogs().ChooseFolder(o);
  if (chosen) NewDataSetFromImages({*chosen});
}

void TMorvexF::NewDataSetFromImages(const std::vector<std::string>& chosen) {
  std::vector<std::string> files;
  try {
    files = CollectImageFiles(chosen, false);
  } catch (const EInOutError& e) {
    throw ElmkException(e.what());
  }
  nLM = 0;
  // Absolute names until the first save makes them relative to the data file's folder.
  DataList = DataListFromImages(files, "");
  FUnreviewed.clear();
  FImageNamesAbsolute = true;
  EnableSaveCommands();
  nSpecimens = DataList->Count();
  ActiveSpecimen = nullptr;
  SourceKind = 1;
  // The folder of the first image becomes the start folder for dialogs and the Folder that
  // prediction jobs use.
  Directory = ExtractFilePath(files.front());
  DataFileName.clear();
  SaveFileName.clear();
  FullFileName.clear();
  ImageFileName.clear();
  ImagePathName.clear();
  IncludeimagepathMenu->setChecked(false);
  setWindowTitle(QString::fromStdString(CaptionPrefix + "(new data set)"));
  AddToListing("New data set from " + std::to_string(nSpecimens) + " images");
  nSpecPanel->setText(QString::fromStdString(" n=" + std::to_string(nSpecimens)));
  ScaleList.assign(static_cast<std::size_t>(nSpecimens), 0.0);
  nLMPanel->clear();
  EnablePrevious(false);
  EnableNext(nSpecimens > 1);
  GotoMenu->setEnabled(nSpecimens > 1);
  SavejustoutlinesMenu->setEnabled(false);
  SpecimenChanged = false;
  // 0 lies before the first specimen; RightSBClick moves forward from there.
  CurrentSpecimen = 0;
  RightSBClick();
  DataChanged = true;  // nothing is on disk yet
}
