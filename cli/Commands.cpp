/*
 * Holds the table of morvex2-cli subcommands, the dispatcher that picks one by its first argument,
 * and helpers the commands share. CliMain answers help and version itself, finds the command by
 * name, and shows that command's help when any later argument is --help. Otherwise it runs the
 * command and turns a std::invalid_argument it raises into exit code 2. TakeDecimalOption and
 * TakeNanOption change process-wide reader settings as they parse. CliReadDataFile wraps
 * ReadLandmarkFile and prints the reader's messages to err as FILE:LINE lines.
 */
#include "cli/Commands.h"

#include <ostream>
#include <stdexcept>

#ifdef MORVEX_CLI_LEAN
// The lean program hands the image commands to the image program, so that the data
// commands start without loading the image codecs.
#define MORVEX_IMAGE_COMMAND(run) RunInImageProgram
#else
// Outside the lean build each image command runs its own function in this process; in the lean
// build its Run is RunInImageProgram, which hands the whole original command line on.
#define MORVEX_IMAGE_COMMAND(run) run
#endif

// Built once on first call. The order of entries is the order PrintHelp lists them and CliMain
// searches them, so the first entry with a given name wins. Entries under MORVEX_HAVE_IMAGING or
// MORVEX_HAVE_PREDICT exist only in builds with those, and otherwise their names end in "unknown
// command".
const std::vector<TCliCommand>& CliCommands() {
  static const std::vector<TCliCommand> commands = {
      {"info", "info [--decimal=.|,] [--nan-missing] FILE...",
       "Reads each LMK file and prints one tab-separated line per specimen: number, ID,\n"
       "dimensions, landmarks, curves, curve points, outlines, image name and scale,\n"
       "then specimens=N.",
       RunInfo,
       "--decimal=.|,         decimal separator of the numbers in the files (default .)\n"
       "--nan-missing         read landmarks written NaN or NA as missing landmarks\n",
       "morvex2-cli info specimens.lmk"},
      {"convert",
       "convert [--decimal=.|,] [--nan-missing] [--include-path | --add-path=FOLDER] [--append] "
       "IN.lmk "
       "OUT.lmk|OUT.mxt",
       "Reads IN and writes its specimens to OUT as an LMK file or an MXT matrix file, by\n"
       "OUT's extension. OUT is replaced only once the new file is complete; --append adds\n"
       "to it. Image names are written without their folder unless --include-path is given;\n"
       "--add-path puts FOLDER in front of names that have none. Prints specimens=N.",
       RunConvert,
       "--decimal=.|,         decimal separator of the numbers in the files (default .)\n"
       "--nan-missing         read landmarks written NaN or NA as missing landmarks\n"
       "--include-path        keep the folder of each image name\n"
       "--add-path=FOLDER     put FOLDER in front of image names without a folder\n"
       "--append              add to OUT instead of replacing it",
       "morvex2-cli convert specimens.lmk specimens.mxt"},
      {"outlines", "outlines [--decimal=.|,] [--nan-missing] IN.lmk OUT.txt|OUT.mxt|OUT.m",
       "Writes the outlines of every specimen of IN, without landmarks, to OUT in the plain-text,\n"
       "MXT or matrix-script layout by OUT's extension (chain codes only to TXT), listing each\n"
       "outline. OUT is replaced only once the new file is complete.",
       RunOutlines,
       "--decimal=.|,         decimal separator of the numbers in the files (default .)\n"
       "--nan-missing         read landmarks written NaN or NA as missing landmarks\n",
       "morvex2-cli outlines specimens.lmk outlines.txt"},
#ifdef MORVEX_HAVE_IMAGING
      {"trace",
       "trace IMAGE --at X,Y [--at X,Y ...] [--threshold=T] [--light] [--clockwise] "
       "[--form=chain|xy|radii|radiixy] [--count=N] [--by-length] [--decimal=.|,]",
       "Traces the outline of the first object left of each bitmap point (X right, Y down) as a\n"
       "press in outline mode would (dark objects at or below T, default 128; --light: above T),\n"
       "stores it in the form chosen with N points or radii (default all; XY points by index\n"
       "steps, or by boundary length with --by-length) and prints an LMK specimen holding it,\n"
       "then area=, perimeter= and centroid= of the traced chain in pixels.\n"
       "No object found: \"no outline!\" and exit 1. A boundary longer than 6000 steps is\n"
       "cut off and is no closed outline: \"IMAGE: outline cutoff at 6000\", no specimen, no\n"
       "area, and exit 1.",
       MORVEX_IMAGE_COMMAND(RunTrace),
       "--at X,Y              a bitmap point right of the object (repeatable)\n"
       "--threshold=T         grey level between object and background (default 128)\n"
       "--light               the object is lighter than the background\n"
       "--clockwise           trace clockwise (default counter-clockwise)\n"
       "--form=chain|xy|radii|radiixy   how the outline is stored (default chain)\n"
       "--count=N             number of points or radii (default all)\n"
       "--by-length           XY points spaced by boundary length\n"
       "--decimal=.|,         decimal separator of the numbers in the files (default .)\n",
       "morvex2-cli trace specimen1.png --at 390,150 --form=radii --count=64"},
#endif
#ifdef MORVEX_HAVE_PREDICT
      {"new", "new IMAGES_OR_FOLDER... -o FILE.lmk [--force] [--recursive]",
       "Starts a data set from images: one specimen per image file (folders give the images in\n"
       "them, below them too with --recursive), in natural order (img2 before img10), ID = file\n"
       "name without extension, image names relative to FILE's folder, no landmarks yet.\n"
       "FILE is not replaced unless --force is given. Prints specimens=N.",
       MORVEX_IMAGE_COMMAND(RunNew),
       "-o FILE.lmk           the data file to write\n"
       "--force               replace FILE when it exists\n"
       "--recursive           take the images in folders below the folders named too\n",
       "morvex2-cli new . -o from-images.lmk"},
      {"predict", "predict --train DATA.lmk [--model FILE] --out OUT.lmk [--only-missing]",
       "Trains a landmark model on the specimens of DATA that have an image and every landmark\n"
       "(at least 10), or reuses FILE (default DATA.lmk.model, retrained when those specimens\n"
       "changed), predicts the landmarks of every specimen with an image (--only-missing: only\n"
       "of those without landmarks, keeping the others) and writes OUT, with OUT.predicted\n"
       "listing the specimens to review. Prints predicted=, not-found= and specimens=.",
       MORVEX_IMAGE_COMMAND(RunPredict),
       "--train DATA.lmk      the data set whose digitized specimens train the model\n"
       "--model FILE          the model file (default DATA.lmk.model)\n"
       "--out OUT.lmk         the data file to write (never DATA itself)\n"
       "--only-missing        predict only specimens without landmarks\n",
       "morvex2-cli predict --train specimens.lmk --out predicted.lmk --only-missing"},
#endif
  };
  return commands;
}

namespace {
// Prints each line-feed-separated piece of text with indent in front. "a\nb" gives "  a" and "
// b"; a trailing line feed adds no empty line, because b then equals the size and the loop ends.
// Empty text prints nothing.
void PrintIndented(const std::string& text, const char* indent, std::ostream& out) {
  std::size_t b = 0;
  while (b < text.size()) {
    const auto e = text.find('\n', b);
    out << indent << text.substr(b, e == std::string::npos ? std::string::npos : e - b) << "\n";
    if (e == std::string::npos) break;
    b = e + 1;
  }
}
}  // namespace

void PrintCommandHelp(const TCliCommand& c, std::ostream& out) {
  // The command's Options never list --help, so its line is always appended here.
  out << "Usage: morvex2-cli " << c.Usage << "\n" << c.Help << "\n\nOptions:\n";
  PrintIndented(c.Options, "  ", out);
  out << "  --help                this text\n\nExample:\n  " << c.Example << "\n";
}

namespace {
void PrintHelp(std::ostream& out) {
  out << "Usage: morvex2-cli COMMAND [OPTIONS] ARGS...\n\n"
         "Works on Morvex2 landmark data files (LMK) from the command line.\n\n"
         "Commands:\n";
  for (const TCliCommand& c : CliCommands()) {
    out << "  " << c.Usage << "\n";
    // Each help line is indented six spaces so it sits under the usage line.
    PrintIndented(c.Help, "      ", out);
    out << "      Example: " << c.Example << "\n";
  }
  out << "\nOptions:\n"
         "  --decimal=.|,   the decimal separator of the numbers in the files (default .)\n"
         "  --nan-missing   read landmarks written NaN or NA (as other tools mark missing\n"
         "                  values) as missing landmarks instead of refusing the file\n"
         "  --help          this text; COMMAND --help lists the options of a command\n"
         "  --version       the version\n";
}
}  // namespace

int CliMain(const TCliArgs& args, std::ostream& out, std::ostream& err) {
  // With no arguments the help is a usage error: it goes to err with exit 2. An asked-for help
  // goes to out with exit 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(args.empty() ? err : out);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    out << "morvex2-cli 2.32\n";
    return 0;
  }
  for (const TCliCommand& c : CliCommands()) {
    if (args[0] != c.Name) continue;
    const TCliArgs rest(args.begin() + 1, args.end());
    // --help anywhere after the command name wins over running, so "convert a.lmk --help" prints
    // help and reads nothing.
    for (const std::string& a : rest)
      if (a == "--help") {
        PrintCommandHelp(c, out);
        return 0;
      }
    try {
      // Only std::invalid_argument, the commands' way of rejecting arguments, becomes exit 2 here.
      // Any other exception passes to CliMain's caller.
      return c.Run(rest, out, err);
    } catch (const std::invalid_argument& e) {
      err << "morvex2-cli " << c.Name << ": " << e.what() << "\n";
      return 2;
    }
  }
  err << "morvex2-cli: unknown command '" << args[0] << "' (see morvex2-cli --help)\n";
  return 2;
}

// rfind at position 0 is a prefix test. "--decimal=" with an empty value, or "--decimal=..",
// throws. The separator is set at once during argument parsing, before any later argument is
// checked.
bool TakeDecimalOption(const std::string& arg) {
  const std::string prefix = "--decimal=";
  if (arg.rfind(prefix, 0) != 0) return false;
  const std::string v = arg.substr(prefix.size());
  if (v != "." && v != ",") throw std::invalid_argument("--decimal takes . or ,");
  SetDecimalSeparator(v[0]);
  return true;
}

bool TakeNanOption(const std::string& arg) {
  // Only the exact word is taken. "--nan-missing=1" answers false, and convert then rejects it as
  // an unknown option.
  if (arg != "--nan-missing") return false;
  SetNanAsMissing(true);
  return true;
}

// Only line feeds become blanks; carriage returns stay. ("a.lmk", 12, "bad\nvalue") gives
// "a.lmk:12: bad value".
std::string CliLocated(const std::string& path, int line, const std::string& message) {
  std::string m = message;
  for (char& c : m)
    if (c == '\n') c = ' ';
  return path + ":" + std::to_string(line) + ": " + m;
}

namespace {
void PrintMessages(const std::string& path, const TReadReport& report, std::ostream& err) {
  for (const auto& m : report.Messages)
    err << CliLocated(path, m.Line, (m.Warning ? "warning: " : "") + m.Text) << "\n";
}
}  // namespace

// The outer try catches EInOutError from opening the file, which is reported without a line
// number.
bool CliReadDataFile(const std::string& path, TdataList& Data, std::ostream& err) {
  TReadReport report;
  try {
    TTextFile f = TTextFile::Open(path);
    TSpecimen* specimen = nullptr;
    bool ok;
    try {
      // The report is filled as the reader goes, so it holds the messages and the line reached
      // even when the read throws.
      ok = ReadLandmarkFile(f, specimen, Data, false, &report);
    } catch (const std::exception& e) {
      // Messages gathered before the failure come first, then the error at the line where reading
      // stood.
      PrintMessages(path, report, err);
      err << CliLocated(path, report.Line, e.what());
      // Only a not-a-number failure gets the hint, since --nan-missing changes nothing for other
      // errors.
      if (dynamic_cast<const ENotANumber*>(&e))
        err << " (--nan-missing reads them as missing landmarks)";
      err << "\n";
      return false;
    }
    PrintMessages(path, report, err);
    // The NaN landmarks that were read as missing are counted in the report and noted once, after
    // the per-line messages.
    if (report.NanLandmarks > 0)
      err << path << ": " << report.NanLandmarks
          << " landmarks written NaN or NA read as missing\n";
    // A read that answers false without throwing still gets one located line, with the reader's
    // stop reason when it gave one.
    if (!ok)
      err << CliLocated(path, report.Line,
                        "reading stopped" + (report.Stop.empty() ? "" : ": " + report.Stop))
          << "\n";
    return ok;
  } catch (const EInOutError& e) {
    err << path << ": " << e.what() << "\n";
    return false;
  }
}
