// SPDX-License-Identifier: MIT
// Asset modules: webpack hands back the URL of the emitted, content-hashed file.
declare module '*.png' {
  const url: string;
  export default url;
}
declare module '*.ttf' {
  const url: string;
  export default url;
}
declare module '*.css' {
  const text: string;
  export default text;
}
