// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/detection/IdentifierWords.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velquin {
namespace {

// Small letters, sorted.
constexpr std::u16string_view kWords[] = {
    u"abs", u"accel", u"access", u"account", u"acl", u"action", u"active", u"adapter", u"add", u"addr",
    u"address", u"adjust", u"adopt", u"aes", u"after", u"alg", u"algorithm", u"align", u"alloc", u"allow",
    u"alpha", u"alt", u"amd", u"analog", u"and", u"anim", u"any", u"api", u"app", u"append", u"apply", u"arb",
    u"arch", u"arg", u"args", u"arm", u"array", u"ascii", u"asn", u"assert", u"assign", u"assist", u"async",
    u"atomic", u"attach", u"attr", u"attrib", u"attribute", u"audio", u"auth", u"auto", u"aux", u"available",
    u"back", u"backend", u"base", u"basic", u"batch", u"before", u"begin", u"big", u"bin", u"bind", u"bit",
    u"bits", u"blend", u"blob", u"block", u"body", u"bool", u"boot", u"border", u"bound", u"box", u"bpp",
    u"branch", u"break", u"brightness", u"buf", u"buffer", u"bug", u"build", u"bus", u"button", u"byte",
    u"bytes", u"cache", u"calc", u"call", u"callback", u"can", u"cancel", u"cap", u"caps", u"capture", u"card",
    u"case", u"cast", u"cbc", u"ccm", u"cert", u"chain", u"change", u"channel", u"char", u"check", u"child",
    u"cipher", u"class", u"clean", u"clear", u"client", u"clip", u"clock", u"clone", u"close", u"cmd", u"code",
    u"codec", u"coeff", u"color", u"colour", u"column", u"command", u"comp", u"compare", u"compile",
    u"complete", u"component", u"compress", u"compute", u"config", u"connect", u"const", u"context",
    u"control", u"convert", u"coord", u"copy", u"core", u"count", u"counter", u"create", u"crl", u"crls",
    u"crypt", u"crypto", u"ctrl", u"ctx", u"current", u"cursor", u"curve", u"custom", u"cycle", u"data",
    u"date", u"ddcci", u"debug", u"dec", u"decode", u"decrypt", u"default", u"define", u"del", u"delete",
    u"depth", u"desc", u"descriptor", u"dest", u"detail", u"dev", u"device", u"diff", u"digest", u"dim",
    u"dir", u"direct", u"disable", u"display", u"div", u"done", u"double", u"down", u"draw", u"driver", u"dsa",
    u"dst", u"dummy", u"dump", u"dyn", u"each", u"ec", u"edge", u"elem", u"element", u"else", u"empty",
    u"enable", u"encode", u"encrypt", u"end", u"entry", u"enum", u"env", u"equal", u"err", u"error", u"eval",
    u"event", u"ex", u"exec", u"exit", u"exp", u"export", u"expr", u"ext", u"extension", u"extra", u"face",
    u"fail", u"false", u"fast", u"fence", u"field", u"file", u"fill", u"filter", u"final", u"find", u"first",
    u"fix", u"flag", u"flags", u"float", u"flush", u"font", u"for", u"form", u"format", u"frame", u"free",
    u"from", u"func", u"function", u"gamma", u"gate", u"gcm", u"gen", u"generic", u"get", u"gl", u"global",
    u"gnu", u"go", u"gost", u"grad", u"graph", u"grid", u"group", u"handle", u"handler", u"hash", u"head",
    u"header", u"height", u"help", u"hex", u"high", u"hint", u"hold", u"host", u"id", u"idle", u"image",
    u"img", u"impl", u"import", u"in", u"incl", u"index", u"info", u"init", u"inline", u"input", u"insert",
    u"inst", u"instance", u"int", u"intel", u"internal", u"intrinsic", u"invalid", u"io", u"item", u"iter",
    u"job", u"join", u"kbd", u"key", u"keys", u"khr", u"kind", u"kw", u"label", u"last", u"layer", u"layout",
    u"left", u"len", u"length", u"level", u"lib", u"light", u"limit", u"line", u"link", u"list", u"load",
    u"local", u"lock", u"log", u"long", u"lookup", u"loop", u"low", u"main", u"make", u"manager", u"map",
    u"mask", u"match", u"math", u"matrix", u"max", u"md", u"mem", u"memory", u"merge", u"message", u"meta",
    u"method", u"mgmt", u"mgr", u"min", u"mode", u"model", u"module", u"mono", u"move", u"msg", u"mul",
    u"mult", u"multi", u"mutex", u"nalu", u"name", u"narrow", u"native", u"net", u"new", u"next", u"nid",
    u"node", u"none", u"norm", u"not", u"nss", u"null", u"num", u"number", u"nv", u"obj", u"object", u"off",
    u"offset", u"ok", u"old", u"on", u"one", u"op", u"open", u"oper", u"option", u"options", u"order", u"out",
    u"output", u"over", u"pack", u"packet", u"page", u"param", u"params", u"parent", u"parse", u"part",
    u"pass", u"path", u"pbe", u"peer", u"pic", u"pipe", u"pixel", u"pkcs", u"plane", u"point", u"pointer",
    u"pool", u"port", u"pos", u"post", u"pre", u"prev", u"prime", u"print", u"priv", u"private", u"proc",
    u"process", u"program", u"prop", u"property", u"proto", u"protocol", u"ptx", u"public", u"push", u"put",
    u"pvrtc", u"quad", u"query", u"queue", u"range", u"rate", u"raw", u"read", u"ready", u"real", u"rect",
    u"ref", u"reg", u"region", u"release", u"remove", u"render", u"reply", u"report", u"req", u"request",
    u"reset", u"resource", u"result", u"ret", u"return", u"rev", u"right", u"ripemd", u"role", u"root",
    u"rotate", u"round", u"row", u"rsa", u"rule", u"run", u"safe", u"sample", u"save", u"scale", u"scan",
    u"scene", u"screen", u"sec", u"second", u"secure", u"seek", u"select", u"self", u"send", u"seq", u"server",
    u"service", u"session", u"set", u"sha", u"shader", u"shape", u"shift", u"short", u"show", u"side", u"sign",
    u"signal", u"simple", u"size", u"skip", u"slot", u"sort", u"source", u"space", u"span", u"spec", u"src",
    u"sscaled", u"ssl", u"stack", u"start", u"stat", u"state", u"static", u"status", u"std", u"step", u"stop",
    u"storage", u"store", u"str", u"stream", u"string", u"struct", u"sub", u"submit", u"sum", u"support",
    u"surface", u"swap", u"switch", u"sync", u"sys", u"system", u"table", u"tag", u"tags", u"target", u"task",
    u"tcl", u"temp", u"test", u"tex", u"text", u"texture", u"thread", u"time", u"timer", u"tls", u"tmpl",
    u"to", u"token", u"tool", u"top", u"total", u"trace", u"track", u"transfer", u"transform", u"tree",
    u"trim", u"true", u"try", u"type", u"uint", u"uniform", u"unit", u"unorm", u"unsigned", u"up", u"update",
    u"usage", u"uscaled", u"use", u"user", u"utf", u"util", u"val", u"valid", u"value", u"var", u"vcl", u"vec",
    u"vector", u"verify", u"version", u"vertex", u"video", u"view", u"virtual", u"vk", u"void", u"volume",
    u"wait", u"width", u"win", u"window", u"with", u"word", u"work", u"write", u"xml", u"zero",
};

// Upper bound on a piece's length, and the size of the buffer it is lowered into; the longest list
// entries ("brightness", "descriptor") have ten letters, so no entry is out of reach.
constexpr std::size_t kLongestWord = 12;

}  // namespace

// Lowers ASCII capitals into a fixed buffer and binary-searches the sorted list, so no allocation
// happens. Example: "Uniform" becomes "uniform" and is found; "NV" becomes "nv" and is found;
// "ProgramUniform" has 14 units and is refused by length before any lookup.
bool isIdentifierWord(std::u16string_view piece) {
  // One-unit pieces such as "x" never count; longer than kLongestWord would overflow the buffer.
  if (piece.size() < 2 || piece.size() > kLongestWord) return false;
  // Zero-filled, but only the first piece.size() units are read.
  std::array<char16_t, kLongestWord> lowered{};
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char16_t unit = piece[i];
    // Any non-ASCII unit rejects the piece; ASCII digits and symbols pass this test but appear in
    // no entry, so such a piece is never found.
    if (unit >= 0x80) return false;
    // Adding 32 maps 'A'..'Z' onto 'a'..'z'; every other unit is kept as it is.
    lowered[i] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  }
  // Checked at compile time: an entry added out of order fails the build instead of silently
  // making binary_search miss words. Order is by code unit, which for these lower-case ASCII words
  // is alphabetical order.
  static_assert(std::is_sorted(std::begin(kWords), std::end(kWords)));
  // The view covers exactly piece.size() units of the buffer, so the zeros after them play no
  // part.
  return std::binary_search(std::begin(kWords), std::end(kWords), std::u16string_view(lowered.data(), piece.size()));
}

}  // namespace velquin
