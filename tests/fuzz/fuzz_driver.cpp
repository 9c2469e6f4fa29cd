// Runs one fuzz target without libFuzzer, so that the ordinary and the
// sanitizer builds feed it hostile input as a test:
//
//   fuzz_TARGET [--runs N] [--seed S] [--corpus DIR] [FILE...]
//
// With files, each file is one input (to replay what libFuzzer found).
// Otherwise every file of the corpus folder is fed, then N inputs (default
// 2000) made from seed S: random bytes, bytes drawn mostly from those the
// corpus holds, mutations and splices of the corpus inputs, and now and then
// a large input. When a broken rule or a sanitizer aborts the target, the
// input is saved to fuzz-failure.bin in the current folder for replaying.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::string;

class InputMaker {
 public:
  InputMaker(std::uint32_t seed, const std::vector<Bytes>& corpus) : random_(seed), corpus_(corpus) {
    if (corpus_.empty()) corpus_.push_back("");
    for (const Bytes& input : corpus_) alphabet_ += input;
    if (alphabet_.empty()) alphabet_ = Bytes(1, '\0');
  }

  Bytes Make(long run) {
    if (run % 1000 == 999) return Large();
    switch (Below(5)) {
      case 0: return Drawn(Below(1024));
      case 1: return Mutated(Pick(), 1 + Below(4));
      case 2: return Mutated(Pick(), 4 + Below(32));
      case 3: {
        const Bytes &front = Pick(), &back = Pick();
        return front.substr(0, Below(front.size() + 1)) + back.substr(Below(back.size() + 1));
      }
      default: {
        Bytes bytes(Below(512), '\0');
        for (char& c : bytes) c = static_cast<char>(random_());
        return bytes;
      }
    }
  }

 private:
  std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }
  const Bytes& Pick() { return corpus_[Below(corpus_.size())]; }
  char Drawn() { return alphabet_[Below(alphabet_.size())]; }

  Bytes Drawn(std::size_t size) {
    Bytes bytes(size, '\0');
    for (char& c : bytes) c = Drawn();
    return bytes;
  }

  // Byte changes, insertions of bytes the corpus holds, cuts, repeats, and
  // pieces of other inputs, so that a mutation stays close enough to the
  // format to reach past its first checks.
  Bytes Mutated(Bytes bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = Below(bytes.size() + 1), length = Below(std::min<std::size_t>(bytes.size() - at, 64) + 1);
      switch (Below(6)) {
        case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(random_()); break;
        case 1: if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ (1 << Below(8))); break;
        case 2: bytes.insert(at, 1, Drawn()); break;
        case 3: bytes.erase(at, length); break;
        case 4: bytes.insert(at, bytes.substr(at, length)); break;
        default: {
          const Bytes& other = Pick();
          const std::size_t from = Below(other.size() + 1);
          bytes.insert(at, other.substr(from, Below(other.size() - from + 1)));
          break;
        }
      }
    }
    return bytes;
  }

  // A corpus input repeated, or a long stretch of its bytes.
  Bytes Large() {
    const std::size_t size = (64 << 10) + Below(192 << 10);
    if (Below(2) == 0) return Drawn(size);
    const Bytes& picked = Pick();
    const Bytes& unit = picked.empty() ? alphabet_ : picked;
    Bytes large;
    while (large.size() < size) large += unit;
    return large;
  }

  std::mt19937 random_;
  std::vector<Bytes> corpus_;
  Bytes alphabet_;
};

// The input being fed, for the abort handler.
const Bytes* feeding = nullptr;

void SaveFailingInput(int) {
  static const char kFile[] = "fuzz-failure.bin";
  const int fd = open(kFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0 && feeding) {
    (void)!write(fd, feeding->data(), feeding->size());
    close(fd);
    static const char kSaved[] = "failing input saved to fuzz-failure.bin\n";
    (void)!write(STDERR_FILENO, kSaved, sizeof kSaved - 1);
  }
  signal(SIGABRT, SIG_DFL);
}

void Feed(const Bytes& bytes) {
  feeding = &bytes;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  feeding = nullptr;
}

bool ReadInput(const std::filesystem::path& file, Bytes& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// The corpus files in name order, so that a run is the same on every machine.
bool ReadCorpus(const std::filesystem::path& folder, std::vector<Bytes>& corpus) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (error) return false;
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    Bytes bytes;
    if (!ReadInput(file, bytes)) return false;
    corpus.push_back(std::move(bytes));
  }
  return true;
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--runs N] [--seed S] [--corpus DIR] [FILE...]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 2000;
  std::uint32_t seed = 20250101;
  std::string corpusFolder;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--runs" || arg == "--seed") && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0') return Usage(argv[0]);
      if (arg == "--runs") {
        runs = static_cast<long>(value);
      } else {
        seed = static_cast<std::uint32_t>(value);
      }
    } else if (arg == "--corpus" && i + 1 < argc) {
      corpusFolder = argv[++i];
    } else if (arg.starts_with("--")) {
      return Usage(argv[0]);
    } else {
      files.push_back(arg);
    }
  }

  std::signal(SIGABRT, SaveFailingInput);
  if (!files.empty()) {
    for (const std::string& file : files) {
      Bytes bytes;
      if (!ReadInput(file, bytes)) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 2;
      }
      Feed(bytes);
    }
    std::printf("%zu inputs from files\n", files.size());
    return 0;
  }

  std::vector<Bytes> corpus;
  if (!corpusFolder.empty() && (!ReadCorpus(corpusFolder, corpus) || corpus.empty())) {
    std::fprintf(stderr, "no inputs in the corpus folder %s\n", corpusFolder.c_str());
    return 2;
  }
  for (const Bytes& bytes : corpus) Feed(bytes);
  InputMaker maker(seed, corpus);
  std::size_t largest = 0;
  for (long run = 0; run < runs; ++run) {
    const Bytes bytes = maker.Make(run);
    largest = std::max(largest, bytes.size());
    Feed(bytes);
  }
  std::printf("%zu corpus inputs, %ld inputs from seed %u, largest %zu bytes\n", corpus.size(), runs, seed, largest);
  return 0;
}
