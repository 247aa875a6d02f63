// SPDX-License-Identifier: GPL-3.0-or-later
// Streams and string lists as scripts use them: conformance scripts whose tables of expected
// values run through the engine and print only the rows that disagree.
#include "pluginfixture.h"

using namespace Mq::Formats::Plugins::Testing;

namespace {

// Shared by the conformance scripts: Expect prints a row that disagrees; Dump gives the stream's
// bytes in hex and empties it.
const char *const Prelude = R"(
var s: TMemoryStreamEx; failures: Integer;
procedure Expect(const what, got, want: WideString);
begin
  if got <> want then begin Print(what + ': got ' + got + ', want ' + want); Inc(failures); end;
end;
function Dump: string; var b: string; i: Integer;
begin
  s.Position := 0; s.ReadBuffer(b, s.Size); Result := '';
  for i := 1 to Length(b) do Result := Result + IntToHex(Ord(b[i]), 2);
  s.Clear;
end;
function Hex(const b: string): string; var i: Integer;
begin
  Result := ''; for i := 1 to Length(b) do Result := Result + IntToHex(Ord(b[i]), 2);
end;
)";

// Prepends Prelude so every body shares s, failures, Expect, Dump and Hex; a body declares its own
// variables and ends the program with its own begin...end. block, and the result is whatever the
// script printed.
QString conformance(PluginFixture &f, const char *body)
{
    return f.run(QString::fromUtf8(Prelude) + QString::fromUtf8(body));
}

TEST(MemoryStreamEx, TypedWritesAreLittleEndianAndByteExact)
{
    PluginFixture f;
    // Each row joins the byte count a write returns with the hex Dump of what it wrote, so
    // '404030201' means 4 bytes, 04 03 02 01, low byte first. Currency 1.5 is stored as the
    // integer 15000, 3A98 in hex, hence '983A' followed by six zero bytes; Extended takes 10
    // bytes; a null-terminated 'ab' is 3 bytes with its 00. Dump empties the stream, so each row
    // starts at position 0; the last row writes at position 3 of a one-byte stream, and the gap
    // reads back as zeros.
    EXPECT_EQ(conformance(f, R"(
begin
  s := TMemoryStreamEx.Create;
  Expect('Integer', IntToStr(s.WriteInteger(-1)) + Dump, '4FFFFFFFF');
  Expect('Cardinal', IntToStr(s.WriteCardinal($01020304)) + Dump, '404030201');
  Expect('Shortint', IntToStr(s.WriteShortint(-128)) + Dump, '180');
  Expect('Smallint', IntToStr(s.WriteSmallint(-2)) + Dump, '2FEFF');
  Expect('Longint', IntToStr(s.WriteLongint($7FFFFFFF)) + Dump, '4FFFFFF7F');
  Expect('Int64', IntToStr(s.WriteInt64(-2)) + Dump, '8FEFFFFFFFFFFFFFF');
  Expect('Byte', IntToStr(s.WriteByte(255)) + Dump, '1FF');
  Expect('Word', IntToStr(s.WriteWord($BEEF)) + Dump, '2EFBE');
  Expect('LongWord', IntToStr(s.WriteLongWord($01020304)) + Dump, '404030201');
  Expect('Char', IntToStr(s.WriteChar('A')) + Dump, '141');
  Expect('Boolean', IntToStr(s.WriteBoolean(True)) + Dump, '101');
  Expect('LongBool', IntToStr(s.WriteLongBool(True)) + Dump, '4FFFFFFFF');
  Expect('LongBool False', IntToStr(s.WriteLongBool(False)) + Dump, '400000000');
  Expect('Single', IntToStr(s.WriteSingle(1.5)) + Dump, '40000C03F');
  Expect('Double', IntToStr(s.WriteDouble(-2.5)) + Dump, '800000000000004C0');
  Expect('Extended 1', IntToStr(s.WriteExtended(1.0)) + Dump, '100000000000000080FF3F');
  Expect('Extended -0.5', IntToStr(s.WriteExtended(-0.5)) + Dump, '100000000000000080FEBF');
  Expect('Extended 0', IntToStr(s.WriteExtended(0)) + Dump, '1000000000000000000000');
  Expect('Currency', IntToStr(s.WriteCurrency(1.5)) + Dump, '8983A000000000000');
  Expect('NTCS', IntToStr(s.WriteStringHowNTCS('ab')) + Dump, '3616200');
  Expect('NTCS empty', IntToStr(s.WriteStringHowNTCS('')) + Dump, '100');
  s.WriteByte(1); s.Position := 3; s.WriteByte(2);
  Expect('write beyond the end fills the gap', Dump, '01000002');
  s.Free;
  if failures = 0 then Print('ok');
end.)"),
              QStringLiteral("ok"));
}

// Reads return their byte count: 8 for Currency, and 0 past the end, where n keeps its earlier -7.
// A byte of 2 reads as Boolean True.
TEST(MemoryStreamEx, ReadsRoundTripAndFillPartiallyAtTheEnd)
{
    PluginFixture f;
    // A short read fills only what is there: from bytes 01 02, ReadInteger returns 2 and changes
    // only the low two bytes of $7F7F7F7F, giving 7F7F0201. ReadCharArray reports 0 when it fills
    // only part of the array, leaving 'x' in place, and -1 for an empty array. ReadNTCSIntoString
    // counts the terminator: 'ab' gives 3 and stops at position 3; the unterminated 'cd' also
    // gives 3 and stops at the end, 5; at the end it gives 1 and an empty string.
    EXPECT_EQ(conformance(f, R"(
var n: Integer; c: Cardinal; sh: Shortint; sm: Smallint; i64: Int64; k: Byte; w: Word;
  ch: Char; b: Boolean; lb: LongBool; sg: Single; d: Double; ex: Extended; cu: Currency;
  st: string; chars: TCharArray; r: Integer;
begin
  s := TMemoryStreamEx.Create;
  s.WriteInteger(-7); s.WriteCardinal(4000000000); s.WriteShortint(-5); s.WriteSmallint(-300);
  s.WriteInt64(-1234567890123); s.WriteByte(200); s.WriteWord(60000); s.WriteChar('z');
  s.WriteByte(2); s.WriteLongBool(True); s.WriteSingle(0.25); s.WriteDouble(1E300);
  s.WriteExtended(-1234.5); s.WriteCurrency(-12.3456);
  s.Position := 0;
  s.ReadInteger(n); Expect('Integer', IntToStr(n), '-7');
  s.ReadCardinal(c); Expect('Cardinal', IntToStr(c), '4000000000');
  s.ReadShortint(sh); Expect('Shortint', IntToStr(sh), '-5');
  s.ReadSmallint(sm); Expect('Smallint', IntToStr(sm), '-300');
  s.ReadInt64(i64); Expect('Int64', IntToStr(i64), '-1234567890123');
  s.ReadByte(k); Expect('Byte', IntToStr(k), '200');
  s.ReadWord(w); Expect('Word', IntToStr(w), '60000');
  s.ReadChar(ch); Expect('Char', ch, 'z');
  s.ReadBoolean(b); Expect('Boolean from 2', BoolToStr(b, True), 'True');
  s.ReadLongBool(lb); Expect('LongBool', BoolToStr(lb, True), 'True');
  s.ReadSingle(sg); Expect('Single', FloatToStr(sg), '0.25');
  s.ReadDouble(d); Expect('Double', BoolToStr(d = 1E300, True), 'True');
  s.ReadExtended(ex); Expect('Extended', FloatToStr(ex), '-1234.5');
  r := s.ReadCurrency(cu); Expect('Currency', FloatToStr(cu) + ' ' + IntToStr(r), '-12.3456 8');
  Expect('at the end', IntToStr(s.ReadInteger(n)) + ' ' + IntToStr(n), '0 -7');

  s.Clear; s.WriteByte(1); s.WriteByte(2); s.Position := 0; n := $7F7F7F7F;
  Expect('short Integer', IntToStr(s.ReadInteger(n)) + ' ' + IntToHex(n, 8), '2 7F7F0201');
  s.Position := 1; d := 0;
  Expect('short Double', IntToStr(s.ReadDouble(d)), '1');

  s.Clear; s.WriteByte(65); s.WriteByte(66); s.Position := 0;
  SetLength(chars, 3); chars[2] := 'x';
  r := s.ReadCharArray(chars);
  Expect('CharArray short', IntToStr(r) + chars[0] + chars[1] + chars[2], '0ABx');
  SetLength(chars, 0);
  Expect('CharArray empty', IntToStr(s.ReadCharArray(chars)), '-1');

  s.Clear; s.WriteStringHowNTCS('ab'); s.WriteByte(Ord('c')); s.WriteByte(Ord('d'));
  s.Position := 0;
  r := s.ReadNTCSIntoString(st);
  Expect('NTCS', st + IntToStr(r) + '@' + IntToStr(s.Position), 'ab3@3');
  r := s.ReadNTCSIntoString(st);
  Expect('NTCS unterminated', st + IntToStr(r) + '@' + IntToStr(s.Position), 'cd3@5');
  r := s.ReadNTCSIntoString(st);
  Expect('NTCS at the end', st + IntToStr(r), '1');
  s.Free;
  if failures = 0 then Print('ok');
end.)"),
              QStringLiteral("ok"));
}

// Errors are raised as exceptions. Inside each except block, Fails compares GetExceptionMessage
// with the wanted text, and 'no error' is printed when a call does not raise.
TEST(Streams, StreamAndMemoryStreamMembersAndTheirErrors)
{
    PluginFixture f;
    // The non-ASCII folder, passed in as %1, checks that SaveToFile and LoadFromFile carry Unicode
    // paths; the script writes with '\' and reads with '/', so both separators must name the same
    // file.
    const QString dir = f.folder() + QStringLiteral("/Ωμέγα");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Seek origins 0, 1 and 2 count from the start, the current position and the end: on 4 bytes,
    // Seek(-3, 2) gives 1, Seek(1, 1) gives 2 and Seek(0, 0) gives 0. Setting Size to 2 pulls
    // Position back to 2, and growing the stream to 3 adds a zero byte. CopyFrom with count 0
    // copies the whole source from its start, 3 bytes, even though m stood at 2 after the first
    // copy. Positions and sizes must lie within 0..1073741824, so writing one byte at 1073741824
    // fails; huge counts are reported with their full value.
    EXPECT_EQ(conformance(f, QStringLiteral(R"(
var m, t: TMemoryStream; st: TStream; b: string; n: Integer;
procedure Fails(const what, want: WideString);
begin
  Expect(what, GetExceptionMessage, want);
end;
begin
  s := TMemoryStreamEx.Create; m := TMemoryStream.Create; st := m;
  Expect('Write', IntToStr(st.Write('abcdef', 4)) + IntToStr(st.Position) + IntToStr(st.Size), '444');
  Expect('Seek', IntToStr(st.Seek(-3, 2)) + IntToStr(st.Seek(1, 1)) + IntToStr(st.Seek(0, 0)), '120');
  Expect('Read', IntToStr(st.Read(b, 10)) + b, '4abcd');
  Expect('Read at the end', IntToStr(st.Read(b, 10)) + '[' + b + ']', '0[]');
  st.Position := 1; st.ReadBuffer(b, 2); Expect('ReadBuffer', b, 'bc');
  st.WriteBuffer('XYZ', 2); Expect('WriteBuffer', IntToStr(st.Size) + IntToStr(st.Position), '55');
  m.Size := 2; Expect('Size', IntToStr(m.Size) + IntToStr(m.Position), '22');
  m.SetSize(3); Expect('SetSize zero-fills', IntToStr(m.Size), '3');
  t := TMemoryStream.Create; t.LoadFromStream(m);
  Expect('LoadFromStream', IntToStr(t.Size) + IntToStr(t.Position), '30');
  t.SaveToStream(s); Expect('SaveToStream', Dump, '616200');
  m.Position := 0;
  Expect('CopyFrom', IntToStr(s.CopyFrom(m, 2)) + Dump, '26162');
  Expect('CopyFrom 0 copies all', IntToStr(s.CopyFrom(m, 0)) + Dump, '3616200');
  m.SaveToFile('%1\Ωfile.bin'); t.Clear; t.LoadFromFile('%1/Ωfile.bin');
  Expect('files with Unicode names', IntToStr(t.Size), '3');
  try st.Position := -1; Print('no error: Position'); except
    Fails('Position -1', 'Stream position -1 is not within 0..1073741824'); end;
  try st.Size := -5; Print('no error: Size'); except
    Fails('Size -5', 'Stream size -5 is not within 0..1073741824'); end;
  try st.Write('ab', 3); Print('no error: Write'); except
    Fails('Write beyond the buffer', 'Write of 3 bytes from a buffer of 2 bytes'); end;
  try st.WriteBuffer('ab', -1); Print('no error: WriteBuffer'); except
    Fails('WriteBuffer -1', 'Stream count -1 is negative'); end;
  try st.Read(b, -1); Print('no error: Read'); except
    Fails('Read -1', 'Stream count -1 is negative'); end;
  st.Position := 1;
  try st.ReadBuffer(b, 3); Print('no error: ReadBuffer'); except
    Fails('ReadBuffer beyond the end',
      'Stream read error: 3 bytes wanted at position 1 of a stream of 3 bytes'); end;
  try st.Seek(0, 3); Print('no error: Seek'); except
    Fails('Seek origin', 'Seek origin 3 is not one of 0, 1, 2'); end;
  try st.Seek(-1, 0); Print('no error: Seek -1'); except
    Fails('Seek before the start', 'Stream position -1 is not within 0..1073741824'); end;
  m.Position := 2;
  try s.CopyFrom(m, 5); Print('no error: CopyFrom'); except
    Fails('CopyFrom beyond the source', 'Stream read error: 5 bytes wanted, 1 left in the source'); end;
  m.Position := 1;
  try s.CopyFrom(m, $7FFFFFFFFFFFFFFF); Print('no error: CopyFrom huge'); except
    Fails('CopyFrom of a huge count',
      'Stream read error: 9223372036854775807 bytes wanted, 2 left in the source'); end;
  try st.Seek($7FFFFFFFFFFFFFFF, 1); Print('no error: Seek huge'); except
    Fails('Seek huge', 'Seek offset 9223372036854775807 is beyond any stream'); end;
  try s.CopyFrom(nil, 1); Print('no error: CopyFrom nil'); except
    Fails('CopyFrom nil', 'Stream is nil'); end;
  try s.Position := 1073741824; s.WriteByte(1); Print('no error: huge'); except
    Fails('beyond the size limit',
      'A stream of 1073741825 bytes is larger than the 1073741824 bytes a stream may hold'); end;
  try t.LoadFromFile('%1/missing.bin'); Print('no error: missing'); except
    Fails('missing file', 'Cannot open "%1/missing.bin": No such file or directory'); end;
  try t.SaveToFile('%1/no/such/x.bin'); Print('no error: unwritable'); except
    Expect('unwritable file', Copy(GetExceptionMessage, 1, 14), 'Cannot write "'); end;
  m.Free; t.Free; s.Free;
  if failures = 0 then Print('ok');
end.)")
                                 .arg(dir)
                                 .toUtf8()
                                 .constData()),
              QStringLiteral("ok"));
}

// The list starts as b and a=1; Ωx is then inserted at 0 and c appended, so index 2 holds a=1 for
// the name and value checks.
TEST(Streams, StringListMembersAndTheirErrors)
{
    PluginFixture f;
    // IndexOf and the name lookups ignore case; setting a value to '' removes its entry, taking
    // the count from 5 to 4. Text joins lines with CRLF and, when set, accepts LF or no ending.
    // Sort is stable and ignores case, yet leaves Sorted False; once Sorted is True, Add returns
    // the sorted place (2 for 'Ya' among x, y, z) and Insert is refused. Index 4 in a list of 4 is
    // out of bounds.
    EXPECT_EQ(conformance(f, QStringLiteral(R"(
var L: TStringList; sl: TStrings; m: TMemoryStream;
begin
  L := TStringList.Create; sl := L;
  Expect('Add', IntToStr(sl.Add('b')) + IntToStr(sl.Add('a=1')) + IntToStr(sl.Count), '012');
  sl.Insert(0, 'Ωx'); sl.Add('c');
  Expect('Insert, Strings', sl[0] + sl.Strings[1] + sl[3], 'Ωxbc');
  Expect('IndexOf ignores case', IntToStr(sl.IndexOf('B')) + IntToStr(sl.IndexOf('q')), '1-1');
  Expect('Names, Values', sl.Names[2] + sl.Values['A'] + IntToStr(sl.IndexOfName('a')), 'a12');
  sl.Values['a'] := '2'; sl.Values['k'] := 'v';
  Expect('Values written', sl[2] + sl[4], 'a=2k=v');
  sl.Values['k'] := ''; Expect('empty value removes', IntToStr(sl.Count), '4');
  sl.Delete(0); sl[0] := 'B';
  Expect('Text', sl.Text, 'B'#13#10'a=2'#13#10'c'#13#10);
  sl.Text := 'z'#13#10'y'#10'x'; Expect('Text written', IntToStr(sl.Count) + sl[1], '3y');
  L.Add('Y'); L.Sort; Expect('Sort ignores case, keeps equal ones in order', L.Text,
    'x'#13#10'y'#13#10'Y'#13#10'z'#13#10);
  Expect('Sort leaves the list unsorted', BoolToStr(L.Sorted, True), 'False');
  L.Delete(2); Expect('ClassName', L.ClassName + sl.ClassName, 'TStringListTStringList');
  L.Sorted := True; Expect('Sorted', sl[0] + sl[1] + sl[2], 'xyz');
  Expect('Add sorted', IntToStr(L.Add('Ya')), '2');
  sl.SaveToFile('%1\Ωlist.txt'); sl.Clear; sl.LoadFromFile('%1/Ωlist.txt');
  Expect('file round trip', sl.Text, 'x'#13#10'y'#13#10'Ya'#13#10'z'#13#10);
  m := TMemoryStream.Create; sl.SaveToStream(m); sl.Clear; m.Position := 0;
  sl.LoadFromStream(m); Expect('stream round trip', IntToStr(sl.Count) + sl[3], '4z');
  try sl[4] := 'q'; Print('no error: Strings'); except
    Expect('Strings beyond', GetExceptionMessage, 'List index out of bounds (4)'); end;
  try sl.Delete(-1); Print('no error: Delete'); except
    Expect('Delete -1', GetExceptionMessage, 'List index out of bounds (-1)'); end;
  try sl.Insert(0, 'q'); Print('no error: Insert'); except
    Expect('Insert sorted', GetExceptionMessage, 'Operation not allowed on sorted list'); end;
  L.Free; m.Free;
  if failures = 0 then Print('ok');
end.)")
                                 .arg(f.folder())
                                 .toUtf8()
                                 .constData()),
              QStringLiteral("ok"));
}

} // namespace
