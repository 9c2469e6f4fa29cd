// Runs the reply scanner's fuzz target without libFuzzer, so that the ordinary
// and the sanitizer builds feed it hostile input as a test:
//
//   fuzz_reply_scanner [--runs N] [--seed S] [FILE...]
//
// With files, each file is one input (to replay what libFuzzer found).
// Otherwise N inputs (default 20000) are made from seed S: random bytes, bytes
// drawn mostly from the characters that steer the scan, mutations of typical
// and hostile replies, and now and then a very large input. When a broken
// rule aborts the target, the input is saved to fuzz-reply-scanner-failure.bin
// in the current folder for replaying.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace std::string_literals;
using Bytes = std::string;

const std::vector<Bytes>& Seeds() {
  static const std::vector<Bytes> seeds = {
      R"({"token":"abc","expires":99,"ssl":false})",
      R"({"error":{"code":400,"message":"Unable to generate token.","details":["Invalid username or password."]}})",
      "{\r\n  \"id\" : \"a1\",\r\n  \"success\" : true,\r\n  \"message\" : \"Error: quota\"\r\n}\r\n",
      R"({"groups":[{"id":"g1","title":"x, y"},{"id":"g2"}],"total":2})",
      R"({"m":"say \"hi\" \u003a \\"})",
      R"({"m":"unterminated)",
      R"({"m":"escape at the end\)",
      "{\"a\0b\":\"c\0d\"}"s,
      "{\"\xC3\xBC\xFF\xC0\x80\":\"\xED\xA0\x80\xF4\x90\x80\x80\"}",
      "{}", "", ":", "\n\n", "[[[[]]]]",
  };
  return seeds;
}

class InputMaker {
 public:
  explicit InputMaker(std::uint32_t seed) : random_(seed) {}

  Bytes Make(long run) {
    if (run % 1000 == 999) return Large();
    switch (Below(4)) {
      case 0: return Drawn(Below(1024));
      case 1: return Mutated(Pick(), 1 + Below(8));
      case 2: return Mutated(Pick(), 8 + Below(64));
      default: {
        Bytes bytes(Below(512), '\0');
        for (char& c : bytes) c = static_cast<char>(random_());
        return bytes;
      }
    }
  }

 private:
  std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }
  const Bytes& Pick() { return Seeds()[Below(Seeds().size())]; }

  char Steering() {
    static const char kSteering[] = ":\n{},\"[]\\ \t\r\v\f\0aZ9\xC3\xFF";
    return kSteering[Below(sizeof kSteering - 1)];
  }

  Bytes Drawn(std::size_t size) {
    Bytes bytes(size, '\0');
    for (char& c : bytes) c = Steering();
    return bytes;
  }

  Bytes Mutated(Bytes bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = Below(bytes.size() + 1), length = Below(bytes.size() - at + 1);
      switch (Below(5)) {
        case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(random_()); break;
        case 1: bytes.insert(at, 1, Steering()); break;
        case 2: bytes.erase(at, length); break;
        case 3: bytes.insert(at, bytes.substr(at, length)); break;
        default: bytes.insert(at, Pick().substr(0, Below(Pick().size() + 1))); break;
      }
    }
    return bytes;
  }

  // Deep nesting, long runs of one character, or a long stretch of steering
  // characters.
  Bytes Large() {
    const std::size_t size = (64 << 10) + Below(960 << 10);
    switch (Below(3)) {
      case 0: {
        Bytes nested;
        while (nested.size() < size) nested += "{\"k\":";
        return nested + "1" + Bytes(size / 5, '}');
      }
      case 1: return "{\"" + Bytes(size, 'k') + "\":\"" + Bytes(size, Steering()) + "\"}";
      default: return Drawn(size);
    }
  }

  std::mt19937 random_;
};

// The input being fed, for the abort handler.
const Bytes* feeding = nullptr;

void SaveFailingInput(int) {
  static const char kFile[] = "fuzz-reply-scanner-failure.bin";
  const int fd = open(kFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0 && feeding) {
    (void)!write(fd, feeding->data(), feeding->size());
    close(fd);
    static const char kSaved[] = "failing input saved to fuzz-reply-scanner-failure.bin\n";
    (void)!write(STDERR_FILENO, kSaved, sizeof kSaved - 1);
  }
  signal(SIGABRT, SIG_DFL);
}

void Feed(const Bytes& bytes) {
  feeding = &bytes;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  feeding = nullptr;
}

int Usage() {
  std::fprintf(stderr, "usage: fuzz_reply_scanner [--runs N] [--seed S] [FILE...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 20000;
  std::uint32_t seed = 20250101;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--runs" || arg == "--seed") && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0') return Usage();
      if (arg == "--runs") {
        runs = static_cast<long>(value);
      } else {
        seed = static_cast<std::uint32_t>(value);
      }
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }

  std::signal(SIGABRT, SaveFailingInput);
  if (!files.empty()) {
    for (const std::string& file : files) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 2;
      }
      Feed(Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    std::printf("%zu inputs from files\n", files.size());
    return 0;
  }

  for (const Bytes& bytes : Seeds()) Feed(bytes);
  InputMaker maker(seed);
  std::size_t largest = 0;
  for (long run = 0; run < runs; ++run) {
    const Bytes bytes = maker.Make(run);
    largest = std::max(largest, bytes.size());
    Feed(bytes);
  }
  std::printf("%ld inputs from seed %u, largest %zu bytes\n", runs, seed, largest);
  return 0;
}
