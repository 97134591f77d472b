@REM 選択した文字の基点を、コントロールバーのボタンで選んだ位置に変更します（Quorrin・画面なし）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 基点を変更する文字を選択してください
REM #g1
REM #gn
REM #i 基点|左上|中上|右上|左中|中中|右中|左下|中下|右下|
REM #e
@echo off
if "%~1"=="" goto end
quorrin-flip.exe --host --set upper-left,upper-centre,upper-right,middle-left,centre,middle-right,lower-left,lower-centre,lower-right --pick %1 JWC_TEMP.TXT
:end
