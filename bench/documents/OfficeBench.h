#pragma once
// The Office package engine against 7zz, convert and pngquant doing the same work.
#include <string>

// Makes documents with pictures in dir, runs both sides over them in turn
// and prints time and size ratios per step; false when a side failed.
bool BenchOffice(const std::string& dir);
