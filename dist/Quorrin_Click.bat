@REM 左クリックで左右反転、右クリックで上下反転、ボタンで上下左右反転します（Quorrin・画面なし）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 基点を反転する文字を選択してください
REM #g1
REM #gn
REM #k 反転|左右 (L)|上下 (R)|上下左右|
REM #e
@echo off
if "%~1"=="" goto end
quorrin-flip.exe --host --type lr,ud,both --pick %1 JWC_TEMP.TXT
:end
