#pragma once
// The Office package engine against 7zz and convert doing the same work.
#include <string>

// Makes 20 documents with pictures in dir, runs both sides once over all of
// them and prints time and size ratios; false when a side failed.
bool BenchOffice(const std::string& dir);
