@REM 選択した文字の基点を反対側に移動します（Quorrin）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 基点を反転する文字を選択してください
REM #g1
REM #gn
REM #e
@echo off
start /w Quorrin.exe
