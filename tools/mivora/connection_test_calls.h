// What the connection test commands share: their one optional word, the
// ConnectionTest class of the registered library and the status line that
// ends their output.
#pragma once

#include <string>
#include <vector>

#include "MivoraFileHelper.h"
#include "zyvo/com_ptr.h"

namespace mivora {

// The only word of a connection test command, the host or URL to test; empty
// when it was left out, for the library's default from the service list.
std::string TargetWord(const std::vector<std::string>& words);

// The class, or null after reporting why it could not be created.
zyvo::ComPtr<IConnectionTest> CreateConnectionTest();

// "status   0x... (NAME)" on standard output.
void PrintStatus(HRESULT status);

// A labelled line of output, the values lined up.
void PrintField(const std::string& label, const std::string& value);

}  // namespace mivora
